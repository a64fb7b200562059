import { afterEach, describe, expect, test, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../test-support/fakeHost';
import { FRAME_LOAD_FAILED_EVENT, FRAME_TITLE_EVENT, NETWORK_EVENT, PROFILE_UNWRITABLE_EVENT } from './hostEvents';
import { readFrameLoadFailure } from './frameFailure';
import { LONGEST_RETRY_MS, retryDelay } from './frameRetry';
import { click, interact, mountShell, unmountAll, type Mounted } from '../test-support/testSupport';

vi.mock('./settings');

afterEach(unmountAll);

const BASE = 'https://admin.helmark.com/';

// The channel that the shell registered for an event.
function channelFor(host: FakeHost, event: string): number {
  const call = host.calls.find((c) => c.command === 'event|listen' && c.args?.event === event);
  if (call === undefined) throw new Error(`the shell does not listen to ${event}`);
  return call.args!.handler as number;
}
const failureChannel = (host: FakeHost) => channelFor(host, FRAME_LOAD_FAILED_EVENT);

async function report(m: Mounted, payload: unknown, event = FRAME_LOAD_FAILED_EVENT): Promise<void> {
  await interact(() => m.host!.send(failureChannel(m.host!), { event, payload }));
}

const panelText = (m: Mounted) => m.$$('.loading-panel').map((p) => p.textContent);

describe('reading the host report', () => {
  test.each([
    ['resolve', { url: BASE, reason: 'resolve' }, { url: BASE, reason: 'resolve' }],
    ['connect', { url: BASE, reason: 'connect' }, { url: BASE, reason: 'connect' }],
    ['certificate', { url: BASE, reason: 'certificate' }, { url: BASE, reason: 'certificate' }],
    ['server', { url: BASE, reason: 'server' }, { url: BASE, reason: 'server' }],
    ['unknown reason', { url: BASE, reason: 'toString' }, null],
    ['reason of another type', { url: BASE, reason: 1 }, null],
    ['no url', { reason: 'resolve' }, null],
    ['null', null, null],
    ['a text', 'resolve', null],
  ])('%s', (_name, payload, expected) => {
    expect(readFrameLoadFailure(payload)).toEqual(expected);
  });
});

describe('a frame that fails to load', () => {
  test.each([
    ['resolve', '客服后台载入失败无法解析服务器地址，请检查网络。刷新客服后台'],
    ['connect', '客服后台载入失败无法连接到服务器，请检查网络。刷新客服后台'],
    ['certificate', '客服后台载入失败服务器证书不受信任。刷新客服后台'],
    ['server', '客服后台载入失败服务器未能正常响应。刷新客服后台'],
  ])('%s: the panel says why, with no spinner, and offers the refresh', async (reason, text) => {
    const host = createFakeHost();
    const m = await mountShell({ host });
    await report(m, { url: BASE, reason });
    expect(panelText(m)).toEqual([text]);
    const panel = m.$('.loading-panel');
    expect(panel.getAttribute('role')).toBe('alert');
    expect(m.$$('.loading-panel .spin')).toHaveLength(0);

    const frameBefore = m.frame();
    await interact(() => click(m.$('.loading-panel button.retry-button')));
    expect(m.frame()).not.toBe(frameBefore);
    expect(panelText(m)).toEqual(['正在载入客服后台登录状态、消息提醒和在线客服工作流全部由线上后台控制。']);
    expect(m.$$('.loading-panel .spin')).toHaveLength(1);
  });

  test.each([
    ['another address', { url: 'https://other.helmark.com/', reason: 'resolve' }, FRAME_LOAD_FAILED_EVENT],
    ['another event on the channel', { url: BASE, reason: 'resolve' }, 'helmark://something-else'],
    ['a malformed report', { url: BASE, reason: 'gone' }, FRAME_LOAD_FAILED_EVENT],
  ])('%s leaves the loading panel as it is', async (_name, payload, event) => {
    const m = await mountShell();
    await report(m, payload, event);
    expect(m.$$('.loading-panel .spin')).toHaveLength(1);
    expect(m.$$('.load-failed')).toHaveLength(0);
  });

  test('a failure after the frame has loaded changes nothing; the address is compared once parsed', async () => {
    const m = await mountShell();
    await interact(() => m.frame().dispatchEvent(new Event('load')));
    await report(m, { url: BASE, reason: 'connect' });
    expect(m.$$('.loading-panel')).toHaveLength(0);

    await interact(() => click(m.$('nav .tool-button')));
    await report(m, { url: 'HTTPS://ADMIN.helmark.com:443', reason: 'connect' });
    expect(m.$$('.load-failed')).toHaveLength(1);
  });

  test("a server error stays when the server's error page loads; other failures end with a load", async () => {
    const m = await mountShell();
    await report(m, { url: BASE, reason: 'server' });
    await interact(() => m.frame().dispatchEvent(new Event('load')));
    expect(panelText(m)).toEqual(['客服后台载入失败服务器未能正常响应。刷新客服后台']);

    await interact(() => click(m.$('.loading-panel button.retry-button')));
    await report(m, { url: BASE, reason: 'connect' });
    await interact(() => m.frame().dispatchEvent(new Event('load')));
    expect(m.$$('.loading-panel')).toHaveLength(0);
  });

  test('a failed load is tried again on its own, the waits growing, until a load succeeds', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const m = await mountShell({ host: createFakeHost() });
      const frames = [m.frame()];
      const failAndWait = async (ms: number) => {
        await report(m, { url: BASE, reason: 'connect' });
        await interact(() => vi.advanceTimersByTime(ms - 1));
        expect(m.frame()).toBe(frames.at(-1));
        await interact(() => vi.advanceTimersByTime(1));
        expect(m.frame()).not.toBe(frames.at(-1));
        frames.push(m.frame());
      };
      await failAndWait(retryDelay(0));
      await failAndWait(retryDelay(1));
      await failAndWait(retryDelay(2));
      // A load that succeeds: nothing more is tried, and the next failure starts over.
      await interact(() => m.frame().dispatchEvent(new Event('load')));
      await interact(() => vi.advanceTimersByTime(LONGEST_RETRY_MS * 2));
      expect(m.frame()).toBe(frames.at(-1));
      await interact(() => click(m.$('nav .tool-button')));
      frames.push(m.frame());
      await failAndWait(retryDelay(0));
      // A refresh by hand while a retry waits takes its place.
      await report(m, { url: BASE, reason: 'connect' });
      await interact(() => click(m.$('.loading-panel button.retry-button')));
      frames.push(m.frame());
      await interact(() => vi.advanceTimersByTime(LONGEST_RETRY_MS * 2));
      expect(m.frame()).toBe(frames.at(-1));
    } finally {
      vi.useRealTimers();
    }
  });

  test.each([
    [0, 5000],
    [1, 10000],
    [3, 40000],
    [4, 60000],
    [50, 60000],
  ])('retry %i waits %i ms', (attempt, ms) => {
    expect(retryDelay(attempt)).toBe(ms);
  });

  test('the shell stops listening when it is torn down; a refused listen is logged', async () => {
    const host = createFakeHost();
    const m = await mountShell({ host });
    const channel = failureChannel(host);
    m.unmount();
    await interact(() => {});
    expect(host.calls.filter((c) => c.command === 'event|unlisten').map((c) => c.args)).toEqual([
      { event: FRAME_LOAD_FAILED_EVENT, eventId: channel },
      { event: PROFILE_UNWRITABLE_EVENT, eventId: channelFor(host, PROFILE_UNWRITABLE_EVENT) },
      { event: FRAME_TITLE_EVENT, eventId: channelFor(host, FRAME_TITLE_EVENT) },
      { event: NETWORK_EVENT, eventId: channelFor(host, NETWORK_EVENT) },
    ]);

    const refusing = createFakeHost();
    refusing.refuse('event|listen', 'event|listen not allowed');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await mountShell({ host: refusing });
    await interact(() => {});
    expect(error).toHaveBeenCalledWith(
      `Failed to listen to host event ${FRAME_LOAD_FAILED_EVENT}:`,
      'event|listen not allowed',
    );
  });
});

describe('a profile that cannot be written', () => {
  test('the host says so and the note stays, whatever the frame does', async () => {
    const host = createFakeHost();
    const m = await mountShell({ host });
    expect(m.$$('.profile-banner')).toHaveLength(0);
    await interact(() =>
      host.send(channelFor(host, PROFILE_UNWRITABLE_EVENT), {
        event: PROFILE_UNWRITABLE_EVENT,
        payload: { reason: 'Read-only file system' },
      }),
    );
    const banner = m.$('.content-frame > .profile-banner');
    expect(banner.getAttribute('role')).toBe('alert');
    expect(banner.textContent).toBe('无法保存登录状态：本机配置目录不可写入。');
    await interact(() => click(m.$('nav .tool-button')));
    expect(m.$$('.profile-banner')).toHaveLength(1);
  });

  test('the note goes once the host says a write succeeded again, and comes back with the next failure', async () => {
    const host = createFakeHost();
    const m = await mountShell({ host });
    const send = (payload: unknown) =>
      interact(() =>
        host.send(channelFor(host, PROFILE_UNWRITABLE_EVENT), { event: PROFILE_UNWRITABLE_EVENT, payload }),
      );
    await send({ reason: 'No space left on device' });
    expect(m.$$('.profile-banner')).toHaveLength(1);
    await send({ writable: 'yes' });
    expect(m.$$('.profile-banner')).toHaveLength(1);
    await send({ writable: true });
    expect(m.$$('.profile-banner')).toHaveLength(0);
    await send({ reason: 'No space left on device' });
    expect(m.$$('.profile-banner')).toHaveLength(1);
  });
});

describe("the back office's document title", () => {
  const title = (m: Mounted, payload: unknown) =>
    interact(() => m.host!.send(channelFor(m.host!, FRAME_TITLE_EVENT), { event: FRAME_TITLE_EVENT, payload }));
  const frameTitle = (m: Mounted) => m.$('.admin-frame:not(.retiring)').getAttribute('title');

  test('names the frame once the host reports it, the product until then and after a refresh', async () => {
    const m = await mountShell();
    expect(frameTitle(m)).toBe('琪羽SDK客服工作台');
    await title(m, { title: '演示客服后台' });
    expect(frameTitle(m)).toBe('演示客服后台');
    await title(m, { title: 42 });
    expect(frameTitle(m)).toBe('演示客服后台');
    await title(m, { title: '' });
    expect(frameTitle(m)).toBe('琪羽SDK客服工作台');
    await title(m, { title: '工单' });
    await interact(() => click(m.$('nav .tool-button')));
    expect(frameTitle(m)).toBe('琪羽SDK客服工作台');
  });
});

describe('the network as the host sees it', () => {
  const network = (m: Mounted, payload: unknown) =>
    interact(() => m.host!.send(channelFor(m.host!, NETWORK_EVENT), { event: NETWORK_EVENT, payload }));

  test('the host brings the shell back online when the engine does not, and takes it offline too', async () => {
    const m = await mountShell({ online: false });
    expect(m.$$('.offline-banner')).toHaveLength(1);
    await network(m, { online: true });
    expect(m.$$('.offline-banner')).toHaveLength(0);
    await network(m, { online: false });
    expect(m.$$('.offline-banner')).toHaveLength(1);
    // The engine's own events still count.
    await interact(() => window.dispatchEvent(new Event('online')));
    expect(m.$$('.offline-banner')).toHaveLength(0);
  });

  // Offline is often reported twice, by the engine and by the host; a popover
  // the agent opened after the first report stays open through the second.
  test.each<[string, (m: Mounted) => Promise<void>]>([
    ['the engine', () => interact(() => window.dispatchEvent(new Event('offline')))],
    ['the host', (m) => network(m, { online: false })],
  ])('a repeated offline report from %s leaves an open popover open', async (_source, reportOffline) => {
    const m = await mountShell();
    await interact(() => m.shell.store.toggleStatusMenu());
    await interact(() => window.dispatchEvent(new Event('offline')));
    expect(m.$$('.service-popover')).toHaveLength(0);
    await interact(() => click(m.$('.service-status-menu > button')));
    await reportOffline(m);
    expect(m.$$('.service-popover')).toHaveLength(1);
    expect(m.$('.service-status-menu > button').getAttribute('aria-expanded')).toBe('true');
  });

  test.each([
    ['no payload', undefined],
    ['online as text', { online: 'true' }],
    ['null', null],
  ])('%s changes nothing', async (_name, payload) => {
    const m = await mountShell({ online: false });
    await network(m, payload);
    expect(m.$$('.offline-banner')).toHaveLength(1);
  });
});
