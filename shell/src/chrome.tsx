// The window chrome: title bar with brand, toolbar and window buttons, and the
// content frame with the back office, the loading panel and the offline banner.
import { useEffect, useMemo, useRef } from 'preact/hooks';
import {
  Earth,
  ExternalLink,
  LoaderCircle,
  Maximize2,
  Minus,
  RefreshCw,
  TriangleAlert,
  WifiOff,
  X,
} from 'lucide-preact';
import { COMPANY_SITE_URL, DEFAULT_BACK_OFFICE_URL, PRODUCT_NAME } from './settings';
import { openExternalUrl, type WindowCommand, type WindowHandle } from './hostClient';
import { useShellState, type ShellState, type ShellStore } from './store';
import type { Shell } from './shell';
import { ServiceStatusMenu } from './receptionStatus';
import { NotificationStatusButton } from './notifications';
import { FrameFailurePanel } from './frameFailure';

export const SUBTITLE = `桌面版 · ${new URL(DEFAULT_BACK_OFFICE_URL).hostname}`;

export const DRAG_REGION_ATTRIBUTE = 'data-helmark-drag-region';

export const BACK_OFFICE_DEVICES = 'microphone; camera';

const WINDOW_COMMAND_ERRORS: Record<WindowCommand, string> = {
  startWindowDrag: 'Failed to start window dragging:',
  minimizeWindow: 'Failed to minimize window:',
  toggleWindowMaximized: 'Failed to toggle maximize window:',
  closeWindow: 'Failed to close window:',
  showWindow: 'Failed to focus desktop window:',
  unminimizeWindow: 'Failed to focus desktop window:',
  focusWindow: 'Failed to focus desktop window:',
};

// Sends a window command without waiting; a failure goes to the console.
// Outside the host there is no window handle and nothing happens.
export function runWindowCommand(windowHandle: WindowHandle | null, command: WindowCommand): void {
  if (windowHandle === null) return;
  windowHandle.run(command).catch((error: unknown) => console.error(WINDOW_COMMAND_ERRORS[command], error));
}

interface WindowButton {
  command: WindowCommand;
  title: string;
  label: string;
  Icon: typeof Minus;
  iconSize: number;
  className?: string;
  // The button's pressed state for assistive technology, where it has one and it is known.
  pressed?: (state: ShellState) => boolean | null;
}

// The window buttons at the right end of the title bar, in their order.
const WINDOW_BUTTONS: readonly WindowButton[] = [
  { command: 'minimizeWindow', title: '最小化', label: '最小化', Icon: Minus, iconSize: 16 },
  {
    command: 'toggleWindowMaximized',
    title: '最大化/还原',
    label: '最大化或还原',
    Icon: Maximize2,
    iconSize: 15,
    pressed: (state) => state.windowMaximized,
  },
  { command: 'closeWindow', title: '关闭', label: '关闭', Icon: X, iconSize: 16, className: 'close-button' },
];

// Drag regions. The brand area, the brand text block and the drag space carry
// the drag-region attribute, so the host's own drag-region script answers a
// primary-button press whose target is one of those elements: the first press
// starts a drag, the second press of a double click toggles maximise. The
// shell's handlers serve every other press inside the regions (presses on the
// unmarked mark, product name and subtitle, and presses of other buttons) by
// the same rule, so each press is answered once, by one of the two:
// - mousedown: a primary press on a marked element is left to the host; the
//   second press of a double click toggles maximise, any other press drags;
// - dblclick: on a marked element it is left to the host; if our own second
//   press already toggled, the event is the end of that same double click and
//   is ignored; otherwise (a double click that came without a second press)
//   it toggles.
export function createDragRegionHandlers(windowHandle: WindowHandle | null) {
  let secondPressToggled = false;
  const leftToHost = (target: EventTarget | null) =>
    target instanceof Element && target.hasAttribute(DRAG_REGION_ATTRIBUTE);
  return {
    onMouseDown(event: MouseEvent): void {
      const primary = event.button === 0;
      secondPressToggled = false;
      if (primary && leftToHost(event.target)) return;
      if (primary && event.detail === 2) {
        secondPressToggled = true;
        runWindowCommand(windowHandle, 'toggleWindowMaximized');
        return;
      }
      runWindowCommand(windowHandle, 'startWindowDrag');
    },
    onDblClick(event: MouseEvent): void {
      if (leftToHost(event.target)) return;
      if (secondPressToggled) {
        secondPressToggled = false;
        return;
      }
      runWindowCommand(windowHandle, 'toggleWindowMaximized');
    },
  };
}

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

const ariaPressed = (pressed: boolean | null) => (pressed === null ? undefined : pressed ? 'true' : 'false');

const dragRegion = { [DRAG_REGION_ATTRIBUTE]: '' } as Record<string, string>;

export function App({ shell }: { shell: Shell }) {
  const state = useShellState(shell.store);
  const { store, windowHandle } = shell;
  const drag = useMemo(() => createDragRegionHandlers(windowHandle), [windowHandle]);
  return (
    <main class={`app-shell app-shell-${state.shellTheme}`}>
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
          {WINDOW_BUTTONS.map(({ command, title, label, Icon, iconSize, className, pressed }) => (
            <button
              key={command}
              type="button"
              class={className}
              title={title}
              aria-label={label}
              aria-pressed={ariaPressed(pressed?.(state) ?? null)}
              onClick={() => runWindowCommand(windowHandle, command)}
            >
              <Icon size={iconSize} />
            </button>
          ))}
        </section>
      </header>
      <section class="content-frame">
        {state.loadingVisible && state.frameFailure !== null && (
          <FrameFailurePanel store={store} failure={state.frameFailure} />
        )}
        {state.loadingVisible && state.frameFailure === null && (
          <div class="loading-panel" role="status">
            <LoaderCircle size={26} class="spin" />
            <strong>正在载入客服后台</strong>
            <span>登录状态、消息提醒和在线客服工作流全部由线上后台控制。</span>
          </div>
        )}
        {!state.isOnline && (
          <div class="offline-banner" role="status">
            <WifiOff size={16} />
            当前网络不可用。恢复网络后可点击刷新继续工作。
          </div>
        )}
        {state.profileUnwritable && (
          <div class="profile-banner" role="alert">
            <TriangleAlert size={16} />
            无法保存登录状态：本机配置目录不可写入。
          </div>
        )}
        <BackOfficeFrame key={state.frameKey} store={store} url={state.frameUrl} />
      </section>
    </main>
  );
}

// One frame element per `frameKey`: a new key discards the element with the
// back-office document in it and loads the address afresh.
function BackOfficeFrame({ store, url }: { store: ShellStore; url: string }) {
  const frame = useRef<HTMLIFrameElement>(null);
  useEffect(() => {
    const element = frame.current;
    store.attachFrame(element);
    return () => store.detachFrame(element);
  }, [store]);
  // Microphone and camera for the back office's voice calls: the frame's own
  // origin may ask for them (the host asks the agent), documents it embeds may not.
  return (
    <iframe
      ref={frame}
      class="admin-frame"
      title={PRODUCT_NAME}
      src={url}
      allow={BACK_OFFICE_DEVICES}
      onLoad={() => store.frameLoaded()}
    />
  );
}
