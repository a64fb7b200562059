// What every part of the shell is handed at start: the one state store and,
// inside the desktop host, the host command bridge and the handle of our own window.
import type { HostBridge, WindowHandle } from './hostClient';
import type { ShellStore } from './store';

export interface Shell {
  store: ShellStore;
  host: HostBridge | null;
  windowHandle: WindowHandle | null;
}
