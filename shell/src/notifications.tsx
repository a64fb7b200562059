// Desktop notifications: from a back-office request to the host's notification
// service, the notification-status button with its test notification, and the
// way back from a click on a notification to the frame and the window.
import { BellRing } from 'lucide-preact';
import { isBlank, resolveNavigationTarget, trimText } from './addressRules';
import { isRecord } from './bridge';
import { invoke, type HostBridge } from './hostClient';
import { PRODUCT_NAME } from './settings';
import type { Shell } from './shell';
import type { ShellState } from './store';
import type { NotificationPermissionState } from './types';

export type NotificationRequest = Record<string, unknown>;

export const DEFAULT_NOTIFICATION_BODY = '你有一条新的客服消息。';
export const NOTIFICATION_ACTION_EVENT = 'actionPerformed';

export const TEST_NOTIFICATION: NotificationRequest = {
  title: PRODUCT_NAME,
  body: '系统通知已开启。点击通知会回到客服后台。',
  tag: 'helmark-desktop-test',
  url: '/tickets',
};

export const NOTIFICATION_LABELS: Record<NotificationPermissionState, string> = {
  unsupported: '通知不可用',
  'needs-permission': '通知待授权',
  enabled: '通知已开',
  blocked: '通知被拦截',
};

// Present: anything but absent, null, the empty text, zero, not-a-number or false.
export function isPresent(value: unknown): boolean {
  return Boolean(value);
}

const FNV_OFFSET_BASIS = 2166136261;
const FNV_PRIME = 16777619;

// 32-bit FNV-1a over the key's UTF-16 code units, halved; never 0. A key that
// is not a text has no code units and gives the halved offset basis.
export function notificationIdFor(request: NotificationRequest): number {
  const key = [request.notificationId, request.ticketId, request.tag].find(isPresent) ??
    `${isPresent(request.title) ? request.title : ''}:${isPresent(request.body) ? request.body : ''}`;
  let hash = FNV_OFFSET_BASIS;
  if (typeof key === 'string') {
    for (let i = 0; i < key.length; i++) {
      hash = Math.imul(hash ^ key.charCodeAt(i), FNV_PRIME) >>> 0;
    }
  }
  const id = hash >>> 1;
  return id === 0 ? 1 : id;
}

export interface NotificationOptions {
  id: number;
  title: string;
  body: string;
  autoCancel: boolean;
  silent: boolean;
  extra: Record<string, unknown>;
}

const EXTRA_KEYS = ['tag', 'channelId', 'channelType', 'url', 'ticketId', 'notificationId', 'eventType'] as const;

export function notificationExtra(request: NotificationRequest): Record<string, unknown> {
  const extra: Record<string, unknown> = {};
  for (const key of EXTRA_KEYS) {
    const value = request[key];
    // channelType is passed on even when it is an empty text or zero.
    const passed = key === 'channelType' ? value !== undefined && value !== null : isPresent(value);
    extra[key] = passed ? value : '';
  }
  return extra;
}

function textField(value: unknown, fallback: string, name: string): string {
  const text = isPresent(value) ? value : fallback;
  if (typeof text !== 'string') throw new TypeError(`Notification ${name} must be a text`);
  return trimText(text);
}

// The page's Notification object: inside the host, the host's shim.
function pageNotification(): typeof Notification {
  return globalThis.Notification;
}

export async function ensureNotificationPermission(host: HostBridge | null): Promise<boolean> {
  const Page = pageNotification();
  const granted =
    Page.permission !== 'default'
      ? Page.permission === 'granted'
      : (await invoke(host, 'notification|queryNotificationPermission')) === true;
  if (granted) return true;
  return (await Page.requestPermission()) === 'granted';
}

// True when a notification was handed to the host.
export async function showDesktopNotification(host: HostBridge | null, request: NotificationRequest): Promise<boolean> {
  const title = textField(request.title, PRODUCT_NAME, 'title');
  const body = textField(request.body, DEFAULT_NOTIFICATION_BODY, 'body');
  if (title === '' && body === '') return false;
  if (!(await ensureNotificationPermission(host))) return false;
  const shownTitle = title === '' ? PRODUCT_NAME : title;
  const options: NotificationOptions = {
    id: notificationIdFor(request),
    title: shownTitle,
    body,
    autoCancel: true,
    silent: false,
    extra: notificationExtra(request),
  };
  const Page = pageNotification();
  new Page(shownTitle, options as NotificationOptions & globalThis.NotificationOptions);
  return true;
}

function settlePermission(shell: Shell, outcome: Promise<boolean>, failurePrefix: string | null): Promise<void> {
  return outcome.then(
    (shown) => shell.store.setNotificationPermission(shown ? 'enabled' : 'blocked'),
    (error: unknown) => {
      if (failurePrefix !== null) console.error(failurePrefix, error);
      shell.store.setNotificationPermission('blocked');
    },
  );
}

// The start-up check: its outcome sets the state; a failure is not logged.
export function startPermissionCheck(shell: Shell): Promise<void> {
  return settlePermission(shell, ensureNotificationPermission(shell.host), null);
}

// A notification message from the back office; not waited for.
export function notifyFromBackOffice(shell: Shell, request: NotificationRequest): Promise<void> {
  return settlePermission(shell, showDesktopNotification(shell.host, request), 'Failed to send native notification:');
}

export async function sendTestNotification(shell: Shell): Promise<void> {
  if (shell.host === null) {
    shell.store.setNotificationPermission('unsupported');
    return;
  }
  await settlePermission(shell, showDesktopNotification(shell.host, TEST_NOTIFICATION), 'Failed to test native notification:');
}

export interface NotificationTarget {
  url: string | null;
  ticketId: string | null;
}

export function readNotificationTarget(event: unknown): NotificationTarget {
  const extra = isRecord(event) && isRecord(event.extra) ? event.extra : {};
  const text = (value: unknown) => (typeof value === 'string' && !isBlank(value) ? value : null);
  return { url: text(extra.url), ticketId: text(extra.ticketId) };
}

// Moves the frame to the notification's target, then brings the window
// forward: show, unminimise, focus, each after the previous has answered.
export async function openNotificationTarget(shell: Shell, url: string | null, ticketId: string | null): Promise<void> {
  const { store, windowHandle } = shell;
  store.showFrameTarget(resolveNavigationTarget(store.getState().baseUrl, url, ticketId));
  if (windowHandle === null) return;
  try {
    await windowHandle.run('showWindow');
    await windowHandle.run('unminimizeWindow');
    await windowHandle.run('focusWindow');
  } catch (error) {
    console.error('Failed to focus desktop window:', error);
  }
}

// Registers for clicks on our notifications. Returns the teardown, which
// removes a registration that succeeded (now, or as soon as it succeeds).
export function bindNotificationActions(shell: Shell): () => void {
  const host = shell.host;
  if (host === null) return () => {};
  const channelId = host.createChannel((message) => {
    const target = readNotificationTarget(message);
    void openNotificationTarget(shell, target.url, target.ticketId);
  });
  const args = { event: NOTIFICATION_ACTION_EVENT, handler: channelId };
  let registered = false;
  let tornDown = false;
  const remove = () => {
    // Not caught: a refusal surfaces as an unhandled rejection.
    void host.invoke('notification|removeNotificationListener', { event: NOTIFICATION_ACTION_EVENT, channelId });
  };
  host
    .invoke('notification|listen_notification_actions', args)
    .catch(() => host.invoke('notification|listenNotificationActions', args))
    .then(
      () => {
        registered = true;
        if (tornDown) remove();
      },
      (error: unknown) => console.error('Failed to bind native notification action:', error),
    );
  return () => {
    if (tornDown) return;
    tornDown = true;
    if (registered) remove();
  };
}

export function NotificationStatusButton({ shell, state }: { shell: Shell; state: ShellState }) {
  return (
    <button
      type="button"
      class={`status native ${state.notificationPermission}`}
      title="点击测试系统通知"
      onClick={() => void sendTestNotification(shell)}
    >
      <BellRing size={15} />
      {NOTIFICATION_LABELS[state.notificationPermission]}
    </button>
  );
}
