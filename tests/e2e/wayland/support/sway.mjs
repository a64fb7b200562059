// The private sway of the Wayland run (tests/e2e/run-wayland.sh): its tree of
// windows, its outputs, the host under it, and a covering window of the test's own.
import { spawn, execFileSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { WebDriverSession } from '../../support/host.mjs';
import { waitFor } from '../../support/wait.mjs';

export const swaymsg = (...args) => {
  const out = execFileSync('swaymsg', ['-r', ...args], { encoding: 'utf8' });
  return out.trim() ? JSON.parse(out) : null;
};

// Every window (view) in sway's tree, tiled or floating.
export function views() {
  const found = [];
  const walk = (node) => {
    for (const child of [...(node.nodes ?? []), ...(node.floating_nodes ?? [])]) {
      if (child.pid) found.push(child);
      walk(child);
    }
  };
  walk(swaymsg('-t', 'get_tree'));
  return found;
}

export const viewOf = (pid) => views().find((view) => view.pid === pid);

export const outputs = () => swaymsg('-t', 'get_outputs');

// Whether `inner` lies wholly within `outer` (sway's rectangles, layout pixels).
export const within = (inner, outer) =>
  inner.x >= outer.x &&
  inner.y >= outer.y &&
  inner.x + inner.width <= outer.x + outer.width &&
  inner.y + inner.height <= outer.y + outer.height;

// The host under WebDriver, once the bridge is in its page and sway shows its window.
export async function startHost(options = {}) {
  const session = await WebDriverSession.start(options);
  try {
    await waitFor('the bridge', () => session.execute('return typeof window.__HELMARK_HOST__?.invoke === "function"'));
    const pid = session.hostPid();
    await waitFor('the host window in sway', () => viewOf(pid)?.visible);
    return { session, pid };
  } catch (error) {
    await session.close();
    throw error;
  }
}

// A window of the test's own (tests/e2e/wayland/cover-window.c), shown and
// focused; `token()` gets an activation token for it from the compositor.
export async function startCoverWindow(width, height) {
  const child = spawn(process.env.HELMARK_COVER_WINDOW, [String(width), String(height)], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = [];
  createInterface({ input: child.stdout }).on('line', (line) => lines.push(line));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const stop = async () => {
    child.stdin.end();
    if (child.exitCode === null && child.signalCode === null) await exited;
  };
  try {
    await waitFor('the cover window mapped', () => lines.includes('mapped'));
    await waitFor('the cover window focused', () => viewOf(child.pid)?.focused);
  } catch (error) {
    child.kill();
    throw error;
  }
  return {
    pid: child.pid,
    async token() {
      const before = lines.length;
      child.stdin.write('token\n');
      const line = await waitFor('an activation token', () => lines.slice(before).find((l) => l.startsWith('token ')));
      return line.slice('token '.length);
    },
    stop,
  };
}
