// The page's end of the desktop host's command bridge. Inside the host the
// bridge object sits in the global scope before any page script runs; outside
// it there is none and the shell runs as an ordinary web page.

export interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  createChannel(onMessage: (message: unknown) => void): number;
}

declare global {
  interface Window {
    __HELMARK_HOST__?: HostBridge;
  }
}

export function findHostBridge(scope: Window = window): HostBridge | null {
  const bridge = scope.__HELMARK_HOST__;
  return bridge !== undefined && bridge !== null && typeof bridge.invoke === 'function' ? bridge : null;
}

export function isDesktopHost(scope: Window = window): boolean {
  return findHostBridge(scope) !== null;
}

// Sends a command, or fails the way a missing host does: a rejected promise.
export function invoke(host: HostBridge | null, command: string, args?: Record<string, unknown>): Promise<unknown> {
  if (host === null) return Promise.reject(new Error(`No desktop host to run ${command}`));
  return host.invoke(command, args);
}

export const MAIN_WINDOW_LABEL = 'main';

export type WindowCommand =
  | 'startWindowDrag'
  | 'minimizeWindow'
  | 'toggleWindowMaximized'
  | 'closeWindow'
  | 'showWindow'
  | 'unminimizeWindow'
  | 'focusWindow';

// The host's handle of the shell's own window, the window "main".
export interface WindowHandle {
  readonly label: string;
  run(command: WindowCommand): Promise<unknown>;
}

export function createWindowHandle(host: HostBridge): WindowHandle {
  return {
    label: MAIN_WINDOW_LABEL,
    run: (command) => host.invoke(`window|${command}`, { label: MAIN_WINDOW_LABEL }),
  };
}

export function openExternalUrl(host: HostBridge | null, url: string): Promise<unknown> {
  return invoke(host, 'opener|openExternalUrl', { url });
}
