// The title bar: the brand, the drag space, the toolbar and the window buttons.
import { useMemo } from 'preact/hooks';
import { Earth, ExternalLink, Maximize2, Minus, RefreshCw, X } from 'lucide-preact';
import { COMPANY_SITE_URL, DEFAULT_BACK_OFFICE_URL, PRODUCT_NAME } from './settings';
import { openExternalUrl, type WindowCommand } from './hostClient';
import type { ShellState } from './store';
import type { Shell } from './shell';
import { ServiceStatusMenu } from './receptionStatus';
import { NotificationStatusButton } from './notifications';
import { createDragRegionHandlers, dragRegion } from './dragRegions';
import { runWindowCommand } from './windowCommands';

export const SUBTITLE = `桌面版 · ${new URL(DEFAULT_BACK_OFFICE_URL).hostname}`;

interface WindowButton {
  command: WindowCommand;
  title: string;
  label: string;
  Icon: typeof Minus;
  iconSize: number;
  className?: string;
}

// The window buttons at the right end of the title bar, in their order.
const WINDOW_BUTTONS: readonly WindowButton[] = [
  { command: 'minimizeWindow', title: '最小化', label: '最小化', Icon: Minus, iconSize: 16 },
  { command: 'toggleWindowMaximized', title: '最大化/还原', label: '最大化或还原', Icon: Maximize2, iconSize: 15 },
  { command: 'closeWindow', title: '关闭', label: '关闭', Icon: X, iconSize: 16, className: 'close-button' },
];

// The toolbar's buttons after the two status buttons, in their order.
function toolButtons({ store, host }: Shell, baseUrl: string) {
  return [
    { title: '刷新客服后台', Icon: RefreshCw, onClick: () => store.reloadFrame() },
    {
      title: '在浏览器打开',
      Icon: ExternalLink,
      onClick: () => void openExternalUrl(host, store.getState().frameUrl || baseUrl),
    },
    { title: '公司官网', Icon: Earth, onClick: () => void openExternalUrl(host, COMPANY_SITE_URL) },
  ];
}

export function TitleBar({ shell, state }: { shell: Shell; state: ShellState }) {
  const { windowHandle } = shell;
  const drag = useMemo(() => createDragRegionHandlers(windowHandle), [windowHandle]);
  return (
    <header class="titlebar">
      <section class="brand" {...dragRegion} onMouseDown={drag.onMouseDown} onDblClick={drag.onDblClick}>
        <span class="brand-mark" aria-hidden="true">
          Q
        </span>
        <div class="brand-copy" {...dragRegion}>
          <strong>{PRODUCT_NAME}</strong>
          <span>{SUBTITLE}</span>
        </div>
      </section>
      <div
        class="titlebar-drag-space"
        aria-hidden="true"
        {...dragRegion}
        onMouseDown={drag.onMouseDown}
        onDblClick={drag.onDblClick}
      />
      <nav class="toolbar" aria-label="窗口工具">
        <ServiceStatusMenu shell={shell} state={state} />
        <NotificationStatusButton shell={shell} state={state} />
        {toolButtons(shell, state.baseUrl).map(({ title, Icon, onClick }) => (
          <button type="button" class="tool-button" title={title} onClick={onClick}>
            <Icon size={16} />
          </button>
        ))}
      </nav>
      <section class="window-controls" aria-label="窗口控制">
        {WINDOW_BUTTONS.map(({ command, title, label, Icon, iconSize, className }) => (
          <button
            key={command}
            type="button"
            class={className}
            title={title}
            aria-label={label}
            onClick={() => runWindowCommand(windowHandle, command)}
          >
            <Icon size={iconSize} />
          </button>
        ))}
      </section>
    </header>
  );
}
