// Start of the page: compute the start values, create the one store, install
// the page-wide listeners and build the chrome into the root element.
import { render } from 'preact';
import { normalizeBackOfficeUrl } from './addressRules';
import { App } from './chrome';
import { createWindowHandle, findHostBridge } from './hostClient';
import type { Shell } from './shell';
import { createShellStore } from './store';
import type { ShellTheme } from './types';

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

  return {
    ...shell,
    teardown() {
      scope.removeEventListener('online', onOnline);
      scope.removeEventListener('offline', onOffline);
      render(null, root);
    },
  };
}
