import { afterEach, describe, expect, test, vi } from 'vitest';
import {
  describeServiceStatus,
  FRAME_NOT_READY,
  isToggleEnabled,
  receptionAnnouncement,
  type AnnouncedState,
} from './receptionStatus';
import { initialShellState } from './store';
import { click, interact, mountShell, unmountAll, type Mounted } from '../test-support/testSupport';
import type { ServiceStatus } from './types';

vi.mock('./settings');

afterEach(unmountAll);

const ONLINE: ServiceStatus = { staffId: 's-1', status: 'online', servicePaused: false, isActive: true };
const with_ = (changes: Partial<ServiceStatus>): ServiceStatus => ({ ...ONLINE, ...changes });

describe('describeServiceStatus', () => {
  // One case per row, then cases for the order between rows.
  test.each<[string, boolean, ServiceStatus | null, string, string, string, string]>([
    ['1 offline', false, ONLINE, 'offline', 'wifi-off', '网络离线', '网络恢复后才能同步接待状态。'],
    ['2 no status', true, null, 'syncing', 'loader', '同步中', '正在读取当前客服接待状态。'],
    [
      '3 disabled account',
      true,
      with_({ isActive: false }),
      'offline',
      'phone-off',
      '账号停用',
      '当前客服账号已停用，不能接待新访客。',
    ],
    [
      '4 paused',
      true,
      with_({ servicePaused: true }),
      'paused',
      'phone-off',
      '暂停接待',
      '暂停期间不会自动分配新访客，已有会话不受影响。',
    ],
    [
      '5 connecting',
      true,
      with_({ imConnecting: true }),
      'syncing',
      'loader',
      '消息通道连接中',
      '后台已打开，正在连接消息通道，连接完成后会同步在线状态。',
    ],
    [
      '6 not connected',
      true,
      with_({ imConnected: false }),
      'offline',
      'wifi-off',
      '消息通道未连接',
      '后台已打开，但消息通道未连接或未同步在线状态，当前不会接收新的自动分配。',
    ],
    ['7 online', true, ONLINE, 'online', 'phone', '在线接待', '系统会根据分配规则把新访客分配给你。'],
    ['8 busy', true, with_({ status: 'busy' }), 'offline', 'wifi-off', '忙碌中', '当前状态不会接收新的自动分配。'],
    [
      '9 offline presence',
      true,
      with_({ status: 'offline', imConnected: true }),
      'offline',
      'wifi-off',
      '未接入接待',
      '后台已登录，但系统暂未确认消息通道在线，当前不会接收新的自动分配。',
    ],
  ])('row %s', (_row, online, status, className, icon, label, detail) => {
    expect(describeServiceStatus(online, status)).toEqual({ className, icon, label, detail });
  });

  test.each<[string, boolean, ServiceStatus | null, string]>([
    ['offline with no status', false, null, '网络离线'],
    ['offline while paused', false, with_({ servicePaused: true }), '网络离线'],
    ['disabled and paused', true, with_({ isActive: false, servicePaused: true }), '账号停用'],
    ['paused and connecting', true, with_({ servicePaused: true, imConnecting: true }), '暂停接待'],
    ['connecting and not connected', true, with_({ imConnecting: true, imConnected: false }), '消息通道连接中'],
    ['not connected while online', true, with_({ imConnected: false }), '消息通道未连接'],
    ['connection absent while online', true, ONLINE, '在线接待'],
    [
      'not connecting, connected, busy',
      true,
      with_({ imConnecting: false, imConnected: true, status: 'busy' }),
      '忙碌中',
    ],
  ])('order: %s', (_name, online, status, label) => {
    expect(describeServiceStatus(online, status).label).toBe(label);
  });
});

describe('toggle enabling rule', () => {
  const base = initialShellState({
    baseUrl: 'https://admin.helmark.com/',
    isOnline: true,
    shellTheme: 'light',
    desktopHost: true,
  });
  test.each([
    ['online, active status, not pending', { serviceStatus: ONLINE }, true],
    ['paused is no obstacle', { serviceStatus: with_({ servicePaused: true }) }, true],
    [
      'busy with the channel down is no obstacle',
      { serviceStatus: with_({ status: 'busy', imConnected: false }) },
      true,
    ],
    ['offline', { serviceStatus: ONLINE, isOnline: false }, false],
    ['no status', { serviceStatus: null }, false],
    ['disabled account', { serviceStatus: with_({ isActive: false }) }, false],
    ['pending', { serviceStatus: ONLINE, togglePending: true }, false],
  ])('%s → %s', (_name, changes, expected) => {
    expect(isToggleEnabled({ ...base, ...changes })).toBe(expected);
  });
});

// Posts a message to the shell's window as the back office would.
function fromBackOffice(data: unknown, origin = 'https://admin.helmark.com') {
  window.dispatchEvent(new MessageEvent('message', { data, origin }));
}
const statusMessage = (payload: ServiceStatus) => ({ type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload });

function statusButton(m: Mounted) {
  return m.$('.service-status-menu > button');
}
function popover(m: Mounted) {
  return m.$$('.service-status-menu > .service-popover')[0] ?? null;
}
function glyphs(element: Element) {
  return [...element.querySelectorAll(':scope > svg')].map((svg) => {
    const name = [...svg.classList].find((c) => c.startsWith('lucide-') && c !== 'lucide-icon')!;
    return `${name}@${svg.getAttribute('width')}${svg.classList.contains('spin') ? '+spin' : ''}`;
  });
}

async function mountWithFrameWindow(status: ServiceStatus | null) {
  const m = await mountShell();
  const postMessage = vi.fn();
  vi.spyOn(m.shell.store, 'frameWindow').mockReturnValue({ postMessage } as unknown as Window);
  if (status) await interact(() => fromBackOffice(statusMessage(status)));
  return { m, postMessage };
}

describe('status button and popover', () => {
  test.each<[string, ServiceStatus | null, boolean, string, string[], string]>([
    [
      'no status',
      null,
      false,
      'status service syncing',
      ['lucide-loader-circle@15+spin', 'lucide-chevron-down@13'],
      '同步中',
    ],
    ['online', ONLINE, false, 'status service online', ['lucide-phone@15', 'lucide-chevron-down@13'], '在线接待'],
    [
      'paused',
      with_({ servicePaused: true }),
      false,
      'status service paused',
      ['lucide-phone-off@15', 'lucide-chevron-down@13'],
      '暂停接待',
    ],
    [
      'channel down',
      with_({ imConnected: false }),
      false,
      'status service offline',
      ['lucide-wifi-off@15', 'lucide-chevron-down@13'],
      '消息通道未连接',
    ],
    [
      'pending keeps the label, turns the glyph',
      with_({ servicePaused: true }),
      true,
      'status service paused',
      ['lucide-loader-circle@15+spin', 'lucide-chevron-down@13'],
      '暂停接待',
    ],
  ])('%s', async (_name, status, pending, className, expectedGlyphs, label) => {
    const m = await mountShell();
    await interact(() => {
      if (status) fromBackOffice(statusMessage(status));
      if (pending) m.shell.store.serviceToggleSent();
    });
    const button = statusButton(m);
    expect(button.className).toBe(className);
    expect(button.getAttribute('title')).toBe('查看或切换接待状态');
    expect(button.getAttribute('type')).toBe('button');
    expect(glyphs(button)).toEqual(expectedGlyphs);
    expect(button.textContent).toBe(label);
  });

  test('the button opens and closes the popover and reports it in aria-expanded', async () => {
    const m = await mountShell();
    expect(statusButton(m).getAttribute('aria-expanded')).toBe('false');
    expect(popover(m)).toBeNull();
    await interact(() => click(statusButton(m)));
    expect(statusButton(m).getAttribute('aria-expanded')).toBe('true');
    expect(popover(m)!.getAttribute('role')).toBe('menu');
    expect(statusButton(m).nextElementSibling).toBe(popover(m));
    await interact(() => click(statusButton(m)));
    expect(statusButton(m).getAttribute('aria-expanded')).toBe('false');
    expect(popover(m)).toBeNull();
  });

  test.each<
    [
      string,
      { online?: boolean; status: ServiceStatus | null; pending?: boolean; error?: string },
      string[],
      string[],
      string,
      boolean,
    ]
  >([
    [
      'online',
      { status: ONLINE },
      ['STRONG:在线接待', 'SPAN:系统会根据分配规则把新访客分配给你。', 'BUTTON:暂停接待'],
      ['lucide-phone-off@14'],
      '暂停接待',
      false,
    ],
    [
      'no status',
      { status: null },
      ['STRONG:同步中', 'SPAN:正在读取当前客服接待状态。', 'BUTTON:暂停接待'],
      ['lucide-phone-off@14'],
      '暂停接待',
      true,
    ],
    [
      'offline while paused',
      { online: false, status: with_({ servicePaused: true }) },
      ['STRONG:网络离线', 'SPAN:网络恢复后才能同步接待状态。', 'BUTTON:恢复接待'],
      ['lucide-phone@14'],
      '恢复接待',
      true,
    ],
    [
      'disabled and paused',
      { status: with_({ isActive: false, servicePaused: true }) },
      ['STRONG:账号停用', 'SPAN:当前客服账号已停用，不能接待新访客。', 'BUTTON:恢复接待'],
      ['lucide-phone@14'],
      '恢复接待',
      true,
    ],
    [
      'pending',
      { status: with_({ servicePaused: true }), pending: true },
      ['STRONG:暂停接待', 'SPAN:暂停期间不会自动分配新访客，已有会话不受影响。', 'BUTTON:恢复接待'],
      ['lucide-loader-circle@14+spin'],
      '恢复接待',
      true,
    ],
    [
      'with an error',
      { status: ONLINE, error: ' 失败 ' },
      ['STRONG:在线接待', 'SPAN:系统会根据分配规则把新访客分配给你。', 'EM: 失败 ', 'BUTTON:暂停接待'],
      ['lucide-phone-off@14'],
      '暂停接待',
      false,
    ],
  ])('popover: %s', async (_name, setup, children, toggleGlyphs, toggleLabel, disabled) => {
    const m = await mountShell();
    await interact(() => {
      if (setup.status) fromBackOffice(statusMessage(setup.status));
      if (setup.online === false) window.dispatchEvent(new Event('offline'));
      if (setup.pending) m.shell.store.serviceToggleSent();
      if (setup.error) m.shell.store.serviceToggleFailed(setup.error);
    });
    await interact(() => click(statusButton(m)));
    const menu = popover(m)!;
    expect([...menu.children].map((e) => `${e.tagName}:${e.textContent}`)).toEqual(children);
    const toggle = menu.querySelector('button')!;
    expect(toggle.getAttribute('type')).toBe('button');
    expect(glyphs(toggle)).toEqual(toggleGlyphs);
    expect(toggle.textContent).toBe(toggleLabel);
    expect(toggle.disabled).toBe(disabled);
  });

  test('nothing but the listed events closes the popover', async () => {
    const m = await mountShell();
    await interact(() => click(statusButton(m)));
    await interact(() => {
      fromBackOffice(statusMessage(ONLINE));
      fromBackOffice(statusMessage(with_({ servicePaused: true })));
      document.body.dispatchEvent(new MouseEvent('click', { bubbles: true }));
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      window.dispatchEvent(new Event('online'));
    });
    expect(popover(m)).not.toBeNull();
  });

  test.each([
    ['going offline', (_m: Mounted) => window.dispatchEvent(new Event('offline'))],
    ['refresh', (m: Mounted) => click(m.$('nav .tool-button:nth-of-type(2)'))],
    ['a notification target', (m: Mounted) => m.shell.store.showFrameTarget('https://admin.helmark.com/x')],
  ])('%s closes the popover', async (_name, action) => {
    const m = await mountShell();
    await interact(() => click(statusButton(m)));
    await interact(() => action(m));
    expect(popover(m)).toBeNull();
    expect(statusButton(m).getAttribute('aria-expanded')).toBe('false');
  });

  test('offline keeps the held status: online again shows its row at once', async () => {
    const m = await mountShell();
    await interact(() => fromBackOffice(statusMessage(with_({ servicePaused: true }))));
    await interact(() => window.dispatchEvent(new Event('offline')));
    expect(statusButton(m).textContent).toBe('网络离线');
    await interact(() => window.dispatchEvent(new Event('online')));
    expect(statusButton(m).textContent).toBe('暂停接待');
  });
});

describe('requestServiceToggle', () => {
  test.each([
    ['pause', ONLINE, true],
    ['resume', with_({ servicePaused: true }), false],
  ])('%s: posts the opposite state, closes the popover and waits for the answer', async (_name, status, requested) => {
    const { m, postMessage } = await mountWithFrameWindow(status);
    await interact(() => click(statusButton(m)));
    await interact(() => click(popover(m)!.querySelector('button')!));
    expect(postMessage.mock.calls).toEqual([
      [{ type: 'HELMARK_DESKTOP_SERVICE_TOGGLE', payload: { servicePaused: requested } }, 'https://admin.helmark.com'],
    ]);
    expect(m.shell.store.getState()).toMatchObject({
      togglePending: true,
      toggleError: null,
      statusMenuOpen: false,
      serviceStatus: status,
    });
    expect(glyphs(statusButton(m))[0]).toBe('lucide-loader-circle@15+spin');

    // A second request while pending sends nothing.
    await interact(() => click(statusButton(m)));
    const toggle = popover(m)!.querySelector('button')!;
    expect(toggle.disabled).toBe(true);
    toggle.disabled = false;
    await interact(() => click(toggle));
    expect(postMessage).toHaveBeenCalledTimes(1);

    // The answer ends the pending state without reopening the popover.
    await interact(() => click(statusButton(m)));
    await interact(() =>
      fromBackOffice({
        type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT',
        payload: { ok: true, status: 'online', servicePaused: requested },
      }),
    );
    expect(m.shell.store.getState()).toMatchObject({
      togglePending: false,
      statusMenuOpen: false,
      serviceStatus: { ...status, servicePaused: requested },
    });
  });

  test('a failed answer is seen on reopening, with the toggle enabled again', async () => {
    const { m } = await mountWithFrameWindow(ONLINE);
    await interact(() => click(statusButton(m)));
    await interact(() => click(popover(m)!.querySelector('button')!));
    await interact(() =>
      fromBackOffice({ type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT', payload: { ok: false, error: '后台拒绝' } }),
    );
    expect(popover(m)).toBeNull();
    await interact(() => click(statusButton(m)));
    expect(popover(m)!.querySelector('em')!.textContent).toBe('后台拒绝');
    expect(popover(m)!.querySelector('button')!.disabled).toBe(false);
  });

  test('a frame without a window: the text shows at once, nothing is sent, the popover stays', async () => {
    const { m } = await mountWithFrameWindow(ONLINE);
    vi.mocked(m.shell.store.frameWindow).mockReturnValue(null);
    await interact(() => click(statusButton(m)));
    await interact(() => click(popover(m)!.querySelector('button')!));
    expect(popover(m)!.querySelector('em')!.textContent).toBe(FRAME_NOT_READY);
    expect(m.shell.store.getState()).toMatchObject({
      togglePending: false,
      statusMenuOpen: true,
      toggleError: FRAME_NOT_READY,
    });
  });

  test('a disabled toggle sends nothing even when clicked', async () => {
    const { m, postMessage } = await mountWithFrameWindow(with_({ isActive: false }));
    await interact(() => click(statusButton(m)));
    const toggle = popover(m)!.querySelector('button')!;
    toggle.disabled = false;
    await interact(() => click(toggle));
    expect(postMessage).not.toHaveBeenCalled();
    expect(m.shell.store.getState().togglePending).toBe(false);
  });

  test('refresh while pending: the row becomes 同步中, the glyph keeps turning, the error stays', async () => {
    const { m } = await mountWithFrameWindow(ONLINE);
    await interact(() => {
      m.shell.store.serviceToggleSent();
      m.shell.store.serviceToggleFailed('旧错误');
    });
    await interact(() => click(m.$('nav .tool-button:nth-of-type(2)')));
    expect(statusButton(m).textContent).toBe('同步中');
    expect(glyphs(statusButton(m))[0]).toBe('lucide-loader-circle@15+spin');
    expect(m.shell.store.getState()).toMatchObject({ togglePending: true, toggleError: '旧错误', serviceStatus: null });
  });

  test('the real frame element has a window to post to', async () => {
    const m = await mountShell();
    await interact(() => fromBackOffice(statusMessage(ONLINE)));
    expect(m.shell.store.frameWindow()).not.toBeNull();
    await interact(() => click(statusButton(m)));
    await interact(() => click(popover(m)!.querySelector('button')!));
    expect(m.shell.store.getState()).toMatchObject({ togglePending: true, toggleError: null });
  });
});

describe('receptionAnnouncement', () => {
  const shown: AnnouncedState = { label: '在线接待', toggleError: null, statusMenuOpen: false };
  test.each<[string, Partial<AnnouncedState>, Partial<AnnouncedState>, string | null]>([
    ['a new state', {}, { label: '网络离线' }, '接待状态：网络离线'],
    ['a new state while the popover is open', {}, { label: '暂停接待', statusMenuOpen: true }, '接待状态：暂停接待'],
    ['a new state and an error together: the state', {}, { label: '同步中', toggleError: '失败' }, '接待状态：同步中'],
    ['nothing changed', {}, {}, null],
    ['the popover opened', {}, { statusMenuOpen: true }, null],
    ['a failure with the popover closed', {}, { toggleError: '后台拒绝' }, '后台拒绝'],
    ['another failure', { toggleError: '旧' }, { toggleError: '新' }, '新'],
    ['a failure in the open popover, which says it itself', {}, { toggleError: '失败', statusMenuOpen: true }, null],
    ['the same failure, unchanged', { toggleError: '失败' }, { toggleError: '失败' }, null],
    ['the error cleared', { toggleError: '失败' }, { toggleError: null }, null],
  ])('%s', (_name, before, after, expected) => {
    expect(receptionAnnouncement({ ...shown, ...before }, { ...shown, ...after })).toBe(expected);
  });
});

describe('for assistive technology', () => {
  const liveRegion = (m: Mounted) => m.$('.service-status-menu > [role="status"]');

  test('the live region is polite, empty at start, and says each new state', async () => {
    const m = await mountShell();
    expect(liveRegion(m).getAttribute('aria-live')).toBe('polite');
    expect(liveRegion(m).textContent).toBe('');
    await interact(() => fromBackOffice(statusMessage(ONLINE)));
    expect(liveRegion(m).textContent).toBe('接待状态：在线接待');
    await interact(() => window.dispatchEvent(new Event('offline')));
    expect(liveRegion(m).textContent).toBe('接待状态：网络离线');
    await interact(() => window.dispatchEvent(new Event('online')));
    expect(liveRegion(m).textContent).toBe('接待状态：在线接待');
  });

  test('a failed pause is said by the live region while the popover is closed', async () => {
    const { m } = await mountWithFrameWindow(ONLINE);
    await interact(() => click(statusButton(m)));
    await interact(() => click(popover(m)!.querySelector('button')!));
    await interact(() =>
      fromBackOffice({ type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT', payload: { ok: false, error: '后台拒绝' } }),
    );
    expect(liveRegion(m).textContent).toBe('后台拒绝');
    await interact(() => click(statusButton(m)));
    expect(popover(m)!.querySelector('[role="alert"]')!.textContent).toBe('后台拒绝');
  });

  test('the frame-not-ready text is an alert in the open popover', async () => {
    const { m } = await mountWithFrameWindow(ONLINE);
    vi.mocked(m.shell.store.frameWindow).mockReturnValue(null);
    await interact(() => click(statusButton(m)));
    await interact(() => click(popover(m)!.querySelector('button')!));
    const alert = popover(m)!.querySelector('em')!;
    expect([alert.getAttribute('role'), alert.textContent]).toEqual(['alert', FRAME_NOT_READY]);
  });

  test('the button announces its menu; the menu is named by its heading; the toggle is its item, described by the explanation', async () => {
    const m = await mountShell();
    await interact(() => fromBackOffice(statusMessage(with_({ servicePaused: true }))));
    expect(statusButton(m).getAttribute('aria-haspopup')).toBe('menu');
    expect(statusButton(m).hasAttribute('aria-controls')).toBe(false);
    await interact(() => click(statusButton(m)));
    const menu = popover(m)!;
    const byId = (id: string | null) => (id === null ? null : document.getElementById(id));
    expect(byId(statusButton(m).getAttribute('aria-controls'))).toBe(menu);
    expect(byId(menu.getAttribute('aria-labelledby'))!.textContent).toBe('暂停接待');
    const items = [...menu.querySelectorAll('[role="menuitem"]')];
    expect(items.map((item) => item.textContent)).toEqual(['恢复接待']);
    expect(byId(items[0].getAttribute('aria-describedby'))!.textContent).toBe(
      '暂停期间不会自动分配新访客，已有会话不受影响。',
    );
  });
});

describe('where the message bridge listens', () => {
  test.each([
    [true, 'app-shell app-shell-dark', '在线接待'],
    [false, 'app-shell app-shell-light', '同步中'],
  ])('inside the host %s: theme and status messages → %s, %s', async (desktop, className, label) => {
    const m = await mountShell({ desktop });
    await interact(() => {
      fromBackOffice({ type: 'HELMARK_DESKTOP_THEME', payload: { theme: 'dark' } });
      fromBackOffice(statusMessage(ONLINE));
    });
    expect(m.$('main').className).toBe(className);
    expect(statusButton(m).textContent).toBe(label);
  });

  test('after teardown the listener is gone', async () => {
    const m = await mountShell();
    const { store } = m.shell;
    m.shell.teardown();
    fromBackOffice({ type: 'HELMARK_DESKTOP_THEME', payload: { theme: 'dark' } });
    expect(store.getState().shellTheme).toBe('light');
  });
});
