// Helpers for the shell's unit tests: start the real shell in the test's
// document, optionally inside a fake desktop host, and drive it.
import { act } from 'preact/test-utils';
import { vi } from 'vitest';
import { createFakeHost, loadNotificationShim, type FakeHost } from './fakeHost';
import { startShell, type RunningShell } from '../src/startShell';

export interface MountOptions {
  desktop?: boolean;
  online?: boolean;
  dark?: boolean;
  host?: FakeHost;
  // Notification.permission as the host's shim reads it at start.
  notificationPermission?: NotificationPermission;
}

export interface Mounted {
  shell: RunningShell;
  root: HTMLElement;
  host: FakeHost | null;
  $(selector: string): HTMLElement;
  $$(selector: string): HTMLElement[];
  // The frame element that shows the back office; a replaced one may linger,
  // retiring, for two drawings.
  frame(): HTMLIFrameElement;
  unmount(): void;
}

let mounted: Mounted[] = [];

export async function mountShell(options: MountOptions = {}): Promise<Mounted> {
  const desktop = options.desktop ?? true;
  const host = desktop ? (options.host ?? createFakeHost()) : null;
  if (host) {
    await loadNotificationShim(host, options.notificationPermission);
    window.__HELMARK_HOST__ = host;
  } else {
    delete window.__HELMARK_HOST__;
  }
  vi.spyOn(window.navigator, 'onLine', 'get').mockReturnValue(options.online ?? true);
  window.matchMedia = vi.fn((query: string) => ({
    matches: query === '(prefers-color-scheme: dark)' && options.dark === true,
    media: query,
  })) as unknown as typeof window.matchMedia;
  const root = document.createElement('div');
  root.id = 'root';
  document.body.append(root);
  let shell!: RunningShell;
  await act(() => {
    shell = startShell(window, root);
  });
  const result: Mounted = {
    shell,
    root,
    host,
    $(selector) {
      const element = root.querySelector<HTMLElement>(selector);
      if (element === null) throw new Error(`no element ${selector}`);
      return element;
    },
    $$: (selector) => [...root.querySelectorAll<HTMLElement>(selector)],
    frame() {
      const frames = result.$$('iframe:not(.retiring)');
      if (frames.length !== 1) throw new Error(`${frames.length} current frame elements`);
      return frames[0] as HTMLIFrameElement;
    },
    unmount() {
      shell.teardown();
      root.remove();
      delete window.__HELMARK_HOST__;
    },
  };
  mounted.push(result);
  return result;
}

export function unmountAll(): void {
  for (const entry of mounted) entry.unmount();
  mounted = [];
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
}

// Runs an interaction and lets the resulting renders and settled host answers land.
export async function interact(action: () => void): Promise<void> {
  await act(action);
  await settle();
}

export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await act(() => Promise.resolve());
}

export function click(element: Element): void {
  element.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, detail: 1 }));
}

export function press(element: Element, init: MouseEventInit = {}): void {
  element.dispatchEvent(
    new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 1, ...init }),
  );
}

export function doubleClick(element: Element): void {
  element.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, cancelable: true, button: 0, detail: 2 }));
}

// The commands sent to one group of the host, e.g. "window" or "notification".
export function commandsOf(host: FakeHost, ...groups: string[]) {
  return host.calls.filter((call) => groups.includes(call.command.split('|')[0]));
}
