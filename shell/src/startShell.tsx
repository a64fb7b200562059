// Start of the page: compute the start values, create the one store, install
// the page-wide listeners and build the chrome into the root element.
import { render } from 'preact';
import { normalizeBackOfficeUrl } from './addressRules';
import { onBridgeMessage } from './messageBridge';
import { App } from './chrome';
import { createWindowHandle, findHostBridge } from './hostClient';
import {
  FRAME_LOAD_FAILED_EVENT,
  FRAME_TITLE_EVENT,
  NETWORK_EVENT,
  PROFILE_UNWRITABLE_EVENT,
  listenHostEvent,
} from './hostEvents';
import { readFrameLoadFailure } from './frameFailure';
import type { Shell } from './shell';
import { bindNotificationActions, notifyFromBackOffice, startPermissionCheck } from './notifications';
import { createShellStore } from './store';
import type { ShellTheme } from './types';
import { retryFailedLoads } from './frameRetry';

function startTheme(scope: Window): ShellTheme {
  if (typeof scope.matchMedia !== 'function') return 'light';
  return scope.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
}

export interface RunningShell extends Shell {
  // Ends the page: removes the listeners and unmounts the chrome.
  teardown(): void;
}

export function startShell(scope: Window, root: Element): RunningShell {
  const host = findHostBridge(scope);
  const store = createShellStore({
    baseUrl: normalizeBackOfficeUrl(),
    isOnline: scope.navigator.onLine,
    shellTheme: startTheme(scope),
    desktopHost: host !== null,
  });
  const shell: Shell = { store, host, windowHandle: host === null ? null : createWindowHandle(host) };

  render(<App shell={shell} />, root);

  const onOnline = () => store.setOnline(true);
  const onOffline = () => store.setOnline(false);
  scope.addEventListener('online', onOnline);
  scope.addEventListener('offline', onOffline);

  // Inside the host only: the permission check (not waited for), the message bridge
  // listener, then the binding to notification clicks.
  let onMessage: ((event: MessageEvent) => void) | null = null;
  let unbindNotificationActions = () => {};
  let unlistenHostEvents: Array<() => void> = [];
  let stopRetrying = () => {};
  if (host !== null) {
    stopRetrying = retryFailedLoads(store, scope);
    void startPermissionCheck(shell);
    onMessage = (event) => {
      if (store.sentByRetiringFrame(event.source)) return;
      onBridgeMessage({ store, notify: (request) => void notifyFromBackOffice(shell, request) }, event);
    };
    scope.addEventListener('message', onMessage);
    unbindNotificationActions = bindNotificationActions(shell);
    unlistenHostEvents = [
      listenHostEvent(host, FRAME_LOAD_FAILED_EVENT, (payload) => {
        const failure = readFrameLoadFailure(payload);
        if (failure !== null) store.frameLoadFailed(failure.url, failure.reason);
      }),
      // Held anew as writable once a write succeeds again: the note goes.
      listenHostEvent(host, PROFILE_UNWRITABLE_EVENT, (payload) => {
        if ((payload as { writable?: unknown } | null)?.writable === true) store.reportProfileWritable();
        else store.reportProfileUnwritable();
      }),
      listenHostEvent(host, FRAME_TITLE_EVENT, (payload) => {
        const title = (payload as { title?: unknown } | null)?.title;
        if (typeof title === 'string') store.frameTitleReported(title);
      }),
      // The engine's online flag can lag minutes behind the network; the
      // host's word on it counts as much as the engine's events.
      listenHostEvent(host, NETWORK_EVENT, (payload) => {
        const online = (payload as { online?: unknown } | null)?.online;
        if (typeof online === 'boolean') store.setOnline(online);
      }),
    ];
  }

  let ended = false;
  const teardown = () => {
    if (ended) return;
    ended = true;
    scope.removeEventListener('pagehide', teardown);
    scope.removeEventListener('online', onOnline);
    scope.removeEventListener('offline', onOffline);
    if (onMessage !== null) scope.removeEventListener('message', onMessage);
    unbindNotificationActions();
    unlistenHostEvents.forEach((unlisten) => unlisten());
    stopRetrying();
    render(null, root);
  };
  scope.addEventListener('pagehide', teardown);

  return { ...shell, teardown };
}
