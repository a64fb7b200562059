// Window commands of the shell's own window: sent without waiting, a failure
// written to the console with the command's prefix.
import type { WindowCommand, WindowHandle } from './hostClient';

const WINDOW_COMMAND_ERRORS: Record<WindowCommand, string> = {
  startWindowDrag: 'Failed to start window dragging:',
  minimizeWindow: 'Failed to minimize window:',
  toggleWindowMaximized: 'Failed to toggle maximize window:',
  closeWindow: 'Failed to close window:',
  showWindow: 'Failed to focus desktop window:',
  unminimizeWindow: 'Failed to focus desktop window:',
  focusWindow: 'Failed to focus desktop window:',
};

// Outside the host there is no window handle and nothing happens.
export function runWindowCommand(windowHandle: WindowHandle | null, command: WindowCommand): void {
  if (windowHandle === null) return;
  windowHandle.run(command).catch((error: unknown) => console.error(WINDOW_COMMAND_ERRORS[command], error));
}
