// The frameless window under sway, driven with a pointer as a user would:
// the title bar drags it, its corner resizes it down to the minimum, and each
// window button has the effect that sway reports, the window believing sway
// rather than what it asked for.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { isRunning } from '../support/processes.mjs';
import { waitFor } from '../support/wait.mjs';
import { compositorCaughtUp } from './support/protocolTrace.mjs';
import { pageRect } from './support/shellPage.mjs';
import { startHost, startPointer, viewOf } from './support/sway.mjs';

// The window's minimum (the application's configuration), which a
// 1920 x 1080 output leaves as it is.
const MINIMUM = { width: 1180, height: 760 };

describe('with a pointer', () => {
  let pointer;
  before(async () => {
    pointer = await startPointer();
  });
  after(async () => {
    await pointer?.stop();
  });

  // Presses at (x, y) and holds while the host asks sway for `request`
  // (move or resize). sway starts the drag when that request comes, which may
  // be after the pointer's next motion: the pointer moves on by `step` until
  // the window's rectangle changes.
  async function startDrag(host, x, y, request, step) {
    await pointer.to(x, y);
    const from = host.trace.mark();
    await pointer.press();
    await waitFor(`the host asking sway to ${request} its window`, () => host.trace.requests(request, from).length);
    const before = viewOf(host.pid).rect;
    await waitFor('the drag under way', async () => {
      await pointer.by(step.x, step.y);
      return JSON.stringify(viewOf(host.pid).rect) !== JSON.stringify(before);
    });
  }

  test('a drag of the title bar moves the window with the pointer, until the button is let go', async () => {
    const host = await startHost({ traced: true });
    try {
      const start = viewOf(host.pid).rect;
      const space = await pageRect(host.session, '.titlebar-drag-space');
      await startDrag(host, start.x + space.x + space.width / 2, start.y + space.y + space.height / 2, 'move', {
        x: 10,
        y: 5,
      });
      const following = viewOf(host.pid).rect;
      assert.equal(following.width, start.width);
      await pointer.by(120, 80);
      const moved = { ...following, x: following.x + 120, y: following.y + 80 };
      await waitFor('the window moved with the pointer', () => {
        const rect = viewOf(host.pid).rect;
        return rect.x === moved.x && rect.y === moved.y;
      });
      await pointer.release();
      await pointer.by(60, 40);
      assert.deepEqual(viewOf(host.pid).rect, moved);
    } finally {
      await pointer.release();
      await host.session.close();
    }
  });

  test('a drag of the window corner resizes it, down to the minimum and no further', async () => {
    const host = await startHost({ traced: true });
    try {
      const start = viewOf(host.pid).rect;
      assert.ok(start.width > MINIMUM.width && start.height > MINIMUM.height, JSON.stringify(start));
      await startDrag(host, start.x + start.width - 2, start.y + start.height - 2, 'resize', { x: -10, y: -10 });
      // Far past the minimum, towards the top-left corner.
      await pointer.by(-start.width, -start.height);
      await waitFor('the window held at its minimum', () => {
        const rect = viewOf(host.pid).rect;
        return rect.width === MINIMUM.width && rect.height === MINIMUM.height;
      });
      await pointer.release();
      await waitFor('the page laid out at the minimum', async () => {
        const page = await host.session.execute('return { width: innerWidth, height: innerHeight }');
        return page.width === MINIMUM.width && page.height === MINIMUM.height;
      });
      assert.deepEqual(
        { x: viewOf(host.pid).rect.x, y: viewOf(host.pid).rect.y },
        { x: start.x, y: start.y },
        'the top-left corner stays',
      );
    } finally {
      await pointer.release();
      await host.session.close();
    }
  });

  // sway keeps no minimised state and never maximises a floating window: it
  // leaves the window as it was, and the window must not think otherwise.
  const buttons = [
    {
      title: '最小化',
      request: 'set_minimized',
      async effect(host, before) {
        await compositorCaughtUp(host);
        const view = viewOf(host.pid);
        assert.ok(view.visible && view.focused, 'sway keeps it shown and focused');
        assert.deepEqual(view.rect, before);
        assert.equal(await host.session.execute('return document.visibilityState'), 'visible');
      },
    },
    {
      title: '最大化/还原',
      request: 'set_maximized',
      async effect(host, before, click) {
        await compositorCaughtUp(host);
        assert.deepEqual(viewOf(host.pid).rect, before, 'sway keeps its size');
        const page = await host.session.execute('return { width: innerWidth, height: innerHeight }');
        assert.deepEqual(page, { width: before.width, height: before.height });
        // Not maximised as far as sway says, so the next click maximises
        // again rather than restoring.
        const from = host.trace.mark();
        await click();
        await waitFor('the second request', () => host.trace.requests('set_maximized', from).length);
        assert.deepEqual(host.trace.requests('unset_maximized'), []);
      },
    },
    {
      title: '关闭',
      request: 'xdg_toplevel.destroy',
      async effect(host) {
        await waitFor('the window gone', () => viewOf(host.pid) === undefined);
        await waitFor('the host ended', () => !isRunning(host.pid));
      },
    },
  ];
  for (const { title, request, effect } of buttons) {
    test(`a click on ${title} has the effect sway reports`, async () => {
      const host = await startHost({ traced: true });
      try {
        const before = viewOf(host.pid).rect;
        const button = await pageRect(host.session, `.window-controls button[title="${title}"]`);
        const click = async () => {
          await pointer.to(before.x + button.x + button.width / 2, before.y + button.y + button.height / 2);
          await pointer.press();
          await pointer.release();
        };
        const from = host.trace.mark();
        await click();
        await waitFor(`the host asking sway (${request})`, () => host.trace.requests(request, from).length);
        await effect(host, before, click);
      } finally {
        await host.session.close();
      }
    });
  }
});
