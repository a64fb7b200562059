// Reading the host window as the X server and window manager see it.
import { execFileSync } from 'node:child_process';
import { waitFor } from './wait.mjs';

const run = (command, args) => execFileSync(command, args, { encoding: 'utf8' });

export const PRODUCT_NAME = '琪羽SDK客服工作台';

// The window id of the host's top-level window, found by its title.
// With `pid`, only a window of that process counts (both conditions: --all).
export async function findWindow(title = PRODUCT_NAME, pid = undefined) {
  return waitFor(`a window titled ${title}`, () => {
    try {
      const byPid = pid === undefined ? [] : ['--all', '--pid', String(pid)];
      return run('xdotool', ['search', '--onlyvisible', ...byPid, '--name', `^${title}$`])
        .trim()
        .split('\n')[0];
    } catch {
      return undefined;
    }
  });
}

// Moves the pointer and waits until the X server has it there. xdotool's own
// --sync waits for a motion that never comes when the pointer is already at
// the point (about 15 s), so that case is left alone.
export function movePointer(x, y) {
  const at = /x:(-?\d+) y:(-?\d+)/.exec(run('xdotool', ['getmouselocation']));
  if (at && Number(at[1]) === Math.round(x) && Number(at[2]) === Math.round(y)) return;
  run('xdotool', ['mousemove', '--sync', String(Math.round(x)), String(Math.round(y))]);
}

export function geometry(windowId) {
  const info = run('xwininfo', ['-id', windowId]);
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  return {
    x: field('Absolute upper-left X'),
    y: field('Absolute upper-left Y'),
    width: field('Width'),
    height: field('Height'),
    mapState: /Map State: (\w+)/.exec(info)[1],
  };
}

// The centre of an element in screen coordinates: of the shell page, or of
// the document in the shell's frame number `frame`.
export async function screenPoint(session, windowId, selector, { frame } = {}) {
  const offset =
    frame === undefined
      ? { x: 0, y: 0 }
      : await session.execute(
          'const r = document.querySelectorAll("iframe")[arguments[0]].getBoundingClientRect(); return { x: r.x, y: r.y };',
          frame,
        );
  if (frame !== undefined) await session.switchToFrame(frame);
  try {
    const box = await session.execute(
      'const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };',
      selector,
    );
    const g = geometry(windowId);
    return { x: Math.round(g.x + offset.x + box.x), y: Math.round(g.y + offset.y + box.y) };
  } finally {
    if (frame !== undefined) await session.switchToFrame(null);
  }
}

export function property(windowId, name) {
  return run('xprop', ['-id', windowId, name]);
}

export function netWmState(windowId) {
  return property(windowId, '_NET_WM_STATE');
}

// WM_CLASS as [instance name, class name].
export function wmClass(windowId) {
  return [...property(windowId, 'WM_CLASS').matchAll(/"([^"]*)"/g)].map((m) => m[1]);
}

// The sizes ("32x32", ...) of the images in _NET_WM_ICON, in property order.
export function iconSizes(windowId) {
  // xprop draws every image; the large ones need room.
  const text = execFileSync('xprop', ['-id', windowId, '_NET_WM_ICON'], { encoding: 'utf8', maxBuffer: 64 << 20 });
  return [...text.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`);
}
