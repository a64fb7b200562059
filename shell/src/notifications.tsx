// Desktop notifications, the part that talks to the host: a back-office request
// handed to the host's notification service, the notification-status button
// with its test notification, and the way back from a click on a notification
// to the frame and the window. The rules themselves are in notificationRules.ts.
import { BellRing } from 'lucide-preact';
import { resolveNavigationTarget } from './addressRules';
import { invoke, type HostBridge } from './hostClient';
import {
  NOTIFICATION_LABELS,
  TEST_NOTIFICATION,
  notificationOptionsFor,
  readNotificationTarget,
  type NotificationOptions,
  type NotificationRequest,
} from './notificationRules';
import type { Shell } from './shell';
import type { ShellState } from './store';

export const NOTIFICATION_ACTION_EVENT = 'actionPerformed';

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
  const options = notificationOptionsFor(request);
  if (options === null) return false;
  if (!(await ensureNotificationPermission(host))) return false;
  const Page = pageNotification();
  new Page(options.title, options as NotificationOptions & globalThis.NotificationOptions);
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
  await settlePermission(
    shell,
    showDesktopNotification(shell.host, TEST_NOTIFICATION),
    'Failed to test native notification:',
  );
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
