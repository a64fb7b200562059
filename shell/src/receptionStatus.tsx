// Reception status: the first control of the toolbar. It shows the state the
// back office last reported and asks the back office to pause or resume; it
// never changes the state on its own.
import { ChevronDown, LoaderCircle, Phone, PhoneOff, WifiOff } from 'lucide-preact';
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { postServiceToggle } from './messageBridge';
import type { Shell } from './shell';
import type { ShellState } from './store';
import type { ServiceStatus } from './types';

export interface StatusPresentation {
  className: 'online' | 'offline' | 'syncing' | 'paused';
  icon: 'phone' | 'phone-off' | 'wifi-off' | 'loader';
  label: string;
  detail: string;
}

type Row = [condition: (online: boolean, status: ServiceStatus | null) => boolean, presentation: StatusPresentation];

// The first row whose condition holds decides.
const PRESENTATION: Row[] = [
  [
    (online) => !online,
    { className: 'offline', icon: 'wifi-off', label: '网络离线', detail: '网络恢复后才能同步接待状态。' },
  ],
  [
    (_, s) => s === null,
    { className: 'syncing', icon: 'loader', label: '同步中', detail: '正在读取当前客服接待状态。' },
  ],
  [
    (_, s) => s!.isActive === false,
    { className: 'offline', icon: 'phone-off', label: '账号停用', detail: '当前客服账号已停用，不能接待新访客。' },
  ],
  [
    (_, s) => s!.servicePaused === true,
    {
      className: 'paused',
      icon: 'phone-off',
      label: '暂停接待',
      detail: '暂停期间不会自动分配新访客，已有会话不受影响。',
    },
  ],
  [
    (_, s) => s!.imConnecting === true,
    {
      className: 'syncing',
      icon: 'loader',
      label: '消息通道连接中',
      detail: '后台已打开，正在连接消息通道，连接完成后会同步在线状态。',
    },
  ],
  [
    (_, s) => s!.imConnected === false,
    {
      className: 'offline',
      icon: 'wifi-off',
      label: '消息通道未连接',
      detail: '后台已打开，但消息通道未连接或未同步在线状态，当前不会接收新的自动分配。',
    },
  ],
  [
    (_, s) => s!.status === 'online',
    { className: 'online', icon: 'phone', label: '在线接待', detail: '系统会根据分配规则把新访客分配给你。' },
  ],
  [
    (_, s) => s!.status === 'busy',
    { className: 'offline', icon: 'wifi-off', label: '忙碌中', detail: '当前状态不会接收新的自动分配。' },
  ],
  [
    () => true,
    {
      className: 'offline',
      icon: 'wifi-off',
      label: '未接入接待',
      detail: '后台已登录，但系统暂未确认消息通道在线，当前不会接收新的自动分配。',
    },
  ],
];

export function describeServiceStatus(isOnline: boolean, status: ServiceStatus | null): StatusPresentation {
  return PRESENTATION.find(([condition]) => condition(isOnline, status))![1];
}

export const FRAME_NOT_READY = '后台页面还未加载完成，请稍后再试。';

export function isToggleEnabled(state: ShellState): boolean {
  return state.isOnline && state.serviceStatus !== null && state.serviceStatus.isActive && !state.togglePending;
}

export function requestServiceToggle(shell: Shell): void {
  const { store } = shell;
  const state = store.getState();
  if (!isToggleEnabled(state)) return;
  const frameWindow = store.frameWindow();
  if (frameWindow === null) {
    store.serviceToggleFailed(FRAME_NOT_READY);
    return;
  }
  const requested = !state.serviceStatus!.servicePaused;
  store.serviceToggleSent();
  postServiceToggle(store, frameWindow, requested);
}

// What assistive technology is told of the reception state, which it would
// otherwise hear only by revisiting the status button.
export interface AnnouncedState {
  label: string;
  toggleError: string | null;
  statusMenuOpen: boolean;
}

export const STATUS_ANNOUNCEMENT_PREFIX = '接待状态：';

// The live region's new text after a change, or null to leave it as it is. A
// new state is said as such; a failed pause or resume is said when the popover
// is closed, since the popover's own error line is only there while it is open.
export function receptionAnnouncement(before: AnnouncedState, after: AnnouncedState): string | null {
  if (after.label !== before.label) return STATUS_ANNOUNCEMENT_PREFIX + after.label;
  if (after.toggleError !== null && after.toggleError !== before.toggleError && !after.statusMenuOpen) {
    return after.toggleError;
  }
  return null;
}

// Empty at first: the state that the page starts in is on the button already.
// Each announcement is a new paragraph in the region: the engine tells
// assistive technology of an added element (with its text), not of the text
// of an element that stays.
function ReceptionAnnouncer({ announced }: { announced: AnnouncedState }) {
  const [said, setSaid] = useState<{ text: string; count: number } | null>(null);
  const last = useRef(announced);
  useEffect(() => {
    const text = receptionAnnouncement(last.current, announced);
    last.current = announced;
    if (text !== null) setSaid((previous) => ({ text, count: (previous?.count ?? 0) + 1 }));
  }, [announced.label, announced.toggleError, announced.statusMenuOpen]);
  return (
    <div class="visually-hidden" role="status" aria-live="polite">
      {said !== null && <p key={said.count}>{said.text}</p>}
    </div>
  );
}

function StatusGlyph({ icon, pending }: { icon: StatusPresentation['icon']; pending: boolean }) {
  if (pending || icon === 'loader') return <LoaderCircle size={15} class="spin" />;
  if (icon === 'phone') return <Phone size={15} />;
  if (icon === 'phone-off') return <PhoneOff size={15} />;
  return <WifiOff size={15} />;
}

// The popover is a menu of one item, the toggle; its heading names the menu and
// its explanation describes the item, so both are read with it. The button is
// a combo box by role: the engine reads a button with a popup as one anyway,
// but tells its open state (aria-expanded) only when the role is given; a
// combo box takes its name from the label, not from its content.
export function ServiceStatusMenu({ shell, state }: { shell: Shell; state: ShellState }) {
  const presentation = describeServiceStatus(state.isOnline, state.serviceStatus);
  const paused = state.serviceStatus?.servicePaused === true;
  const id = useId();
  const [popoverId, headingId, detailId] = [`${id}-popover`, `${id}-heading`, `${id}-detail`];
  return (
    <div class="service-status-menu">
      <button
        type="button"
        class={`status service ${presentation.className}`}
        title="查看或切换接待状态"
        role="combobox"
        aria-label={presentation.label}
        aria-haspopup="menu"
        aria-expanded={state.statusMenuOpen ? 'true' : 'false'}
        aria-controls={state.statusMenuOpen ? popoverId : undefined}
        onClick={() => shell.store.toggleStatusMenu()}
      >
        <StatusGlyph icon={presentation.icon} pending={state.togglePending} />
        {presentation.label}
        <ChevronDown size={13} />
      </button>
      {state.statusMenuOpen && (
        <div class="service-popover" role="menu" id={popoverId} aria-labelledby={headingId}>
          <strong id={headingId}>{presentation.label}</strong>
          <span id={detailId}>{presentation.detail}</span>
          {state.toggleError !== null && <em role="alert">{state.toggleError}</em>}
          <button
            type="button"
            role="menuitem"
            aria-describedby={detailId}
            disabled={!isToggleEnabled(state)}
            onClick={() => requestServiceToggle(shell)}
          >
            {state.togglePending ? (
              <LoaderCircle size={14} class="spin" />
            ) : paused ? (
              <Phone size={14} />
            ) : (
              <PhoneOff size={14} />
            )}
            {paused ? '恢复接待' : '暂停接待'}
          </button>
        </div>
      )}
      <ReceptionAnnouncer
        announced={{ label: presentation.label, toggleError: state.toggleError, statusMenuOpen: state.statusMenuOpen }}
      />
    </div>
  );
}
