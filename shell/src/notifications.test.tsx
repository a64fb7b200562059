import { afterEach, describe, expect, test, vi } from 'vitest';
import { createFakeHost, loadNotificationShim, type FakeHost } from '../test-support/fakeHost';
import { referenceId } from '../test-support/notificationIdReference';
import type { NotificationRequest } from './notificationRules';
import {
  bindNotificationActions,
  ensureNotificationPermission,
  openNotificationTarget,
  showDesktopNotification,
} from './notifications';
import type { Shell } from './shell';
import { createShellStore } from './store';
import { click, commandsOf, interact, mountShell, settle, unmountAll } from '../test-support/testSupport';

vi.mock('./settings');

afterEach(unmountAll);

const PRODUCT_NAME = '琪羽SDK客服工作台';

function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

async function hostWithShim(permission: NotificationPermission = 'granted') {
  const host = createFakeHost();
  await loadNotificationShim(host, permission);
  return host;
}

function shownOptions(host: FakeHost) {
  return commandsOf(host, 'notification')
    .filter((c) => c.command === 'notification|showNativeNotification')
    .map((c) => (c.args as { options: Record<string, unknown> }).options);
}

describe('showDesktopNotification', () => {
  test.each<[string, NotificationRequest, string, string]>([
    ['neither title nor body', {}, PRODUCT_NAME, '你有一条新的客服消息。'],
    ['white-space title and body "hi"', { title: ' \u3000', body: 'hi' }, PRODUCT_NAME, 'hi'],
    ['title "A" and white-space body', { title: 'A', body: ' \n' }, 'A', ''],
    ['title and body trimmed', { title: '\u00a0新消息 ', body: '\t来自访客\u2028' }, '新消息', '来自访客'],
    ['empty texts take the defaults', { title: '', body: '' }, PRODUCT_NAME, '你有一条新的客服消息。'],
    ['zero-width space is not trimmed', { title: '\u200b', body: 'b' }, '\u200b', 'b'],
  ])('title and body: %s', async (_name, request, title, body) => {
    const host = await hostWithShim();
    await expect(showDesktopNotification(host, request)).resolves.toBe(true);
    const [options] = shownOptions(host);
    expect([options.title, options.body]).toEqual([title, body]);
  });

  test('both blank: nothing shown and no permission check', async () => {
    const host = await hostWithShim('default');
    await expect(showDesktopNotification(host, { title: ' ', body: '\u3000' })).resolves.toBe(false);
    expect(host.calls).toEqual([]);
  });

  test.each([
    ['title', { title: 5 }],
    ['body', { body: true }],
  ])('a %s that is present but not a text fails', async (_name, request) => {
    const host = await hostWithShim();
    await expect(showDesktopNotification(host, request)).rejects.toThrow(TypeError);
    expect(host.calls).toEqual([]);
  });

  test('the options record: its fields and the extra entries in order, values unchanged', async () => {
    const host = await hostWithShim();
    const request = {
      eventType: 'message.created',
      notificationId: 'n-9',
      ticketId: 42,
      url: '/tickets/42',
      channelType: 0,
      channelId: 'c-1',
      tag: 'chat',
      title: '新消息',
      body: '你好',
      unrelated: 'dropped',
    };
    await showDesktopNotification(host, request);
    const [options] = shownOptions(host);
    expect(Object.keys(options)).toEqual(['id', 'title', 'body', 'autoCancel', 'silent', 'extra']);
    expect(options).toEqual({
      id: referenceId('n-9'),
      title: '新消息',
      body: '你好',
      autoCancel: true,
      silent: false,
      extra: {
        tag: 'chat',
        channelId: 'c-1',
        channelType: 0,
        url: '/tickets/42',
        ticketId: 42,
        notificationId: 'n-9',
        eventType: 'message.created',
      },
    });
    expect(Object.keys(options.extra as object)).toEqual([
      'tag',
      'channelId',
      'channelType',
      'url',
      'ticketId',
      'notificationId',
      'eventType',
    ]);
  });

  test.each<[string, unknown, unknown, unknown]>([
    ['absent', undefined, '', ''],
    ['null', null, '', ''],
    ['zero', 0, 0, ''],
    ['empty text', '', '', ''],
    ['a number', 7, 7, 7],
    ['a text', 'x', 'x', 'x'],
    ['false', false, false, ''],
  ])('extra for %s: channelType and the other entries', async (_name, value, channelType, other) => {
    const host = await hostWithShim();
    const request: NotificationRequest = {};
    for (const key of ['tag', 'channelId', 'channelType', 'url', 'ticketId', 'notificationId', 'eventType']) {
      if (value !== undefined) request[key] = value;
    }
    await showDesktopNotification(host, request);
    expect(shownOptions(host)[0].extra).toEqual({
      tag: other,
      channelId: other,
      channelType,
      url: other,
      ticketId: other,
      notificationId: other,
      eventType: other,
    });
  });

  test('refused permission: nothing is shown', async () => {
    const host = await hostWithShim('denied');
    host.answer('notification|requestNotificationPermission', () => 'denied');
    await expect(showDesktopNotification(host, { title: 'x' })).resolves.toBe(false);
    expect(shownOptions(host)).toEqual([]);
  });
});

describe('ensureNotificationPermission', () => {
  test.each<[string, NotificationPermission, unknown, unknown, boolean, string[]]>([
    ['granted answers at once', 'granted', null, null, true, []],
    ['denied asks again: granted', 'denied', null, 'granted', true, ['notification|requestNotificationPermission']],
    ['denied asks again: denied', 'denied', null, 'denied', false, ['notification|requestNotificationPermission']],
    ['default, the service says true', 'default', true, null, true, ['notification|queryNotificationPermission']],
    [
      'default, the service says false, request granted',
      'default',
      false,
      'granted',
      true,
      ['notification|queryNotificationPermission', 'notification|requestNotificationPermission'],
    ],
    [
      'default, no answer, request denied',
      'default',
      undefined,
      'denied',
      false,
      ['notification|queryNotificationPermission', 'notification|requestNotificationPermission'],
    ],
    [
      'default, a text "true" is not true',
      'default',
      'true',
      'prompt',
      false,
      ['notification|queryNotificationPermission', 'notification|requestNotificationPermission'],
    ],
    [
      'default, request answers "default"',
      'default',
      null,
      'default',
      false,
      ['notification|queryNotificationPermission', 'notification|requestNotificationPermission'],
    ],
  ])('%s', async (_name, permission, query, request, expected, commands) => {
    const host = await hostWithShim(permission);
    host.answer('notification|queryNotificationPermission', () => query);
    host.answer('notification|requestNotificationPermission', () => request);
    await expect(ensureNotificationPermission(host)).resolves.toBe(expected);
    expect(host.commands()).toEqual(commands);
  });

  test('a failing query fails the check', async () => {
    const host = await hostWithShim('default');
    host.refuse(
      'notification|queryNotificationPermission',
      'Command notification|queryNotificationPermission not found',
    );
    await expect(ensureNotificationPermission(host)).rejects.toBe(
      'Command notification|queryNotificationPermission not found',
    );
  });
});

const notificationMessage = (payload?: unknown) => ({ type: 'HELMARK_DESKTOP_NOTIFICATION', payload });
function fromBackOffice(data: unknown) {
  window.dispatchEvent(new MessageEvent('message', { data, origin: 'https://admin.helmark.com' }));
}
// A desktop shell over `host` with no window to bring forward.
const desktopShellWithoutWindow = (host: FakeHost): Shell => ({
  store: createShellStore({
    baseUrl: 'https://admin.helmark.com/',
    isOnline: true,
    shellTheme: 'light',
    desktopHost: true,
  }),
  host,
  windowHandle: null,
});
const permissionState = (m: { shell: Shell }) => m.shell.store.getState().notificationPermission;

describe('notificationPermission', () => {
  test.each<[string, NotificationPermission, (host: FakeHost) => void, string, boolean]>([
    ['granted at start', 'granted', () => {}, 'enabled', false],
    [
      'refused at start',
      'default',
      (h) => h.answer('notification|requestNotificationPermission', () => 'denied'),
      'blocked',
      false,
    ],
    [
      'a failing check at start, without a console entry',
      'default',
      (h) => h.refuse('notification|queryNotificationPermission', 'boom'),
      'blocked',
      false,
    ],
  ])('%s → %s', async (_name, permission, prepare, expected) => {
    const host = createFakeHost();
    prepare(host);
    const error = vi.spyOn(console, 'error');
    const m = await mountShell({ host, notificationPermission: permission });
    await settle();
    expect(permissionState(m)).toBe(expected);
    expect(error).not.toHaveBeenCalled();
  });

  test('stays "needs-permission" until the first outcome', async () => {
    const host = createFakeHost();
    const query = deferred();
    host.answer('notification|queryNotificationPermission', () => query.promise);
    const m = await mountShell({ host });
    expect(permissionState(m)).toBe('needs-permission');
    expect(m.$('nav > button.status.native').textContent).toBe('通知待授权');
    await interact(() => query.resolve(true));
    expect(permissionState(m)).toBe('enabled');
  });

  test('notification messages: shown → enabled, nothing to show → blocked, failure → logged and blocked', async () => {
    const host = createFakeHost();
    const m = await mountShell({ host, notificationPermission: 'granted' });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await interact(() => fromBackOffice(notificationMessage({ title: ' ', body: ' ' })));
    expect(permissionState(m)).toBe('blocked');
    await interact(() => fromBackOffice(notificationMessage()));
    expect(permissionState(m)).toBe('enabled');
    expect(shownOptions(host).map((o) => [o.title, o.body])).toEqual([[PRODUCT_NAME, '你有一条新的客服消息。']]);
    await interact(() => fromBackOffice(notificationMessage({ title: 12 })));
    expect(permissionState(m)).toBe('blocked');
    expect(error.mock.calls).toHaveLength(1);
    expect(error.mock.calls[0][0]).toBe('Failed to send native notification:');
    expect(error.mock.calls[0][1]).toBeInstanceOf(TypeError);
  });

  test('with permission refused every notification message asks again', async () => {
    const host = createFakeHost();
    host.answer('notification|requestNotificationPermission', () => 'denied');
    const m = await mountShell({ host, notificationPermission: 'denied' });
    await interact(() => {
      fromBackOffice(notificationMessage({ title: 'a' }));
      fromBackOffice(notificationMessage({ title: 'b' }));
    });
    expect(permissionState(m)).toBe('blocked');
    expect(host.commands().filter((c) => c === 'notification|requestNotificationPermission')).toHaveLength(3);
  });

  test('with several checks in flight the one that completes last decides', async () => {
    const host = createFakeHost();
    const answers = [deferred(), deferred(), deferred()];
    let next = 0;
    host.answer('notification|requestNotificationPermission', () => answers[next++].promise);
    const m = await mountShell({ host, notificationPermission: 'denied' });
    await interact(() => {
      fromBackOffice(notificationMessage({ title: 'first' }));
      fromBackOffice(notificationMessage({ title: 'second' }));
    });
    // answers[0] is the start-up check, then one per message.
    await interact(() => answers[1].resolve('granted'));
    expect(permissionState(m)).toBe('enabled');
    await interact(() => answers[2].resolve('denied'));
    expect(permissionState(m)).toBe('blocked');
    await interact(() => answers[0].resolve('granted'));
    expect(permissionState(m)).toBe('enabled');
  });
});

describe('notification-status button and the test notification', () => {
  test.each([
    ['needs-permission', '通知待授权'],
    ['enabled', '通知已开'],
    ['blocked', '通知被拦截'],
  ] as const)('%s: classes, tooltip, glyph and label; never disabled', async (state, label) => {
    const host = createFakeHost();
    host.answer('notification|queryNotificationPermission', () => new Promise(() => {}));
    const m = await mountShell({ host });
    await interact(() => m.shell.store.setNotificationPermission(state));
    const button = m.$('nav > button.status.native') as HTMLButtonElement;
    expect(button.className).toBe(`status native ${state}`);
    expect(button.getAttribute('title')).toBe('点击测试系统通知');
    expect(button.querySelector('svg')!.classList.contains('lucide-bell-ring')).toBe(true);
    expect(button.querySelector('svg')!.getAttribute('width')).toBe('15');
    expect(button.textContent).toBe(label);
    expect(button.disabled).toBe(false);
  });

  test('inside the host with permission: the test notification is shown and the label reads "通知已开"', async () => {
    const host = createFakeHost();
    const m = await mountShell({ host, notificationPermission: 'granted' });
    await interact(() => m.shell.store.setNotificationPermission('blocked'));
    await interact(() => click(m.$('nav > button.status.native')));
    expect(shownOptions(host)).toEqual([
      {
        id: referenceId('helmark-desktop-test'),
        title: PRODUCT_NAME,
        body: '系统通知已开启。点击通知会回到客服后台。',
        autoCancel: true,
        silent: false,
        extra: {
          tag: 'helmark-desktop-test',
          channelId: '',
          channelType: '',
          url: '/tickets',
          ticketId: '',
          notificationId: '',
          eventType: '',
        },
      },
    ]);
    expect(m.$('nav > button.status.native').textContent).toBe('通知已开');
  });

  test('a failing test is logged with its prefix and blocks', async () => {
    const host = createFakeHost();
    host.refuse('notification|queryNotificationPermission', 'gone');
    const m = await mountShell({ host, notificationPermission: 'default' });
    await interact(() => m.shell.store.setNotificationPermission('enabled'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await interact(() => click(m.$('nav > button.status.native')));
    expect(error.mock.calls).toEqual([['Failed to test native notification:', 'gone']]);
    expect(permissionState(m)).toBe('blocked');
  });

  test('outside the host the button only restates "unsupported"', async () => {
    const m = await mountShell({ desktop: false });
    await interact(() => click(m.$('nav > button.status.native')));
    expect(m.$('nav > button.status.native').className).toBe('status native unsupported');
    expect(m.$('nav > button.status.native').textContent).toBe('通知不可用');
  });
});

describe('openNotificationTarget', () => {
  function shellWith(host: FakeHost | null): Shell {
    const store = createShellStore({
      baseUrl: 'https://admin.helmark.com/',
      isOnline: true,
      shellTheme: 'light',
      desktopHost: host !== null,
    });
    return {
      store,
      host,
      windowHandle: host && { label: 'main', run: (command) => host.invoke(`window|${command}`, { label: 'main' }) },
    };
  }

  test.each<[string, string | null, string | null, string]>([
    ['a ticket id', null, '42', 'https://admin.helmark.com/tickets?ticket_id=42'],
    ['the test notification url', '/tickets', null, 'https://admin.helmark.com/tickets'],
    ['a foreign url, even with a ticket id', 'https://evil.example/x', '42', 'https://admin.helmark.com/'],
    ['nothing', null, null, 'https://admin.helmark.com/'],
  ])('%s: moves the frame in one step', async (_name, url, ticketId, target) => {
    const host = createFakeHost();
    const shell = shellWith(host);
    const { store } = shell;
    store.frameLoaded();
    store.receiveServiceStatus({ staffId: 's', status: 'online', servicePaused: false, isActive: true });
    store.serviceToggleSent();
    store.toggleStatusMenu();
    const changes: unknown[] = [];
    store.subscribe(() => changes.push(store.getState()));
    await openNotificationTarget(shell, url, ticketId);
    expect(changes).toHaveLength(1);
    expect(store.getState()).toMatchObject({
      frameUrl: target,
      frameKey: 1,
      loadingVisible: true,
      serviceStatus: null,
      statusMenuOpen: false,
      togglePending: true,
    });
  });

  test('show, unminimise and focus, each after the previous has answered', async () => {
    const host = createFakeHost();
    const answers = { showWindow: deferred(), unminimizeWindow: deferred(), focusWindow: deferred() };
    for (const [command, answer] of Object.entries(answers)) host.answer(`window|${command}`, () => answer.promise);
    const done = openNotificationTarget(shellWith(host), null, '1');
    await settle();
    expect(host.calls).toEqual([{ command: 'window|showWindow', args: { label: 'main' } }]);
    answers.showWindow.resolve(undefined);
    await settle();
    expect(host.commands()).toEqual(['window|showWindow', 'window|unminimizeWindow']);
    answers.unminimizeWindow.resolve(undefined);
    await settle();
    expect(host.commands()).toEqual(['window|showWindow', 'window|unminimizeWindow', 'window|focusWindow']);
    answers.focusWindow.resolve(undefined);
    await done;
  });

  test.each(['showWindow', 'unminimizeWindow', 'focusWindow'])(
    'a failing %s ends the sequence with one console entry',
    async (failing) => {
      const host = createFakeHost();
      host.refuse(`window|${failing}`, `${failing} failed`);
      const error = vi.spyOn(console, 'error').mockImplementation(() => {});
      const shell = shellWith(host);
      await openNotificationTarget(shell, '/x', null);
      const order = ['showWindow', 'unminimizeWindow', 'focusWindow'];
      expect(host.commands()).toEqual(order.slice(0, order.indexOf(failing) + 1).map((c) => `window|${c}`));
      expect(error.mock.calls).toEqual([['Failed to focus desktop window:', `${failing} failed`]]);
      expect(shell.store.getState().frameUrl).toBe('https://admin.helmark.com/x');
    },
  );

  test('outside the host the frame moves and no command is sent', async () => {
    const shell = shellWith(null);
    await openNotificationTarget(shell, null, '7');
    expect(shell.store.getState().frameUrl).toBe('https://admin.helmark.com/tickets?ticket_id=7');
  });
});

describe('bindNotificationActions', () => {
  const FIRST = 'notification|listen_notification_actions';
  const SECOND = 'notification|listenNotificationActions';
  const REMOVE = 'notification|removeNotificationListener';

  test('a click event on the channel opens the target and brings the window forward', async () => {
    const host = createFakeHost();
    const m = await mountShell({ host, notificationPermission: 'granted' });
    const listen = host.calls.find((c) => c.command === FIRST)!;
    expect(listen.args).toEqual({ event: 'actionPerformed', handler: expect.any(Number) });
    expect(commandsOf(host, 'notification').map((c) => c.command)).not.toContain(SECOND);
    await interact(() =>
      host.send(listen.args!.handler as number, { actionTypeId: 'default', id: 5, extra: { url: '', ticketId: '42' } }),
    );
    expect(m.shell.store.getState().frameUrl).toBe('https://admin.helmark.com/tickets?ticket_id=42');
    expect(m.frame().getAttribute('src')).toBe('https://admin.helmark.com/tickets?ticket_id=42');
    expect(m.$$('.loading-panel')).toHaveLength(1);
    expect(commandsOf(host, 'window').map((c) => c.command)).toEqual([
      'window|showWindow',
      'window|unminimizeWindow',
      'window|focusWindow',
    ]);
  });

  test('binding is made after the permission check starts and the listener is installed', async () => {
    const host = createFakeHost();
    await mountShell({ host });
    const commands = host.commands();
    expect(commands.indexOf('notification|queryNotificationPermission')).toBeLessThan(commands.indexOf(FIRST));
  });

  test.each<[string, string[], string[], boolean]>([
    ['first form accepted', [], [FIRST], false],
    ['first refused, second accepted', [FIRST], [FIRST, SECOND], false],
    ['both refused', [FIRST, SECOND], [FIRST, SECOND], true],
  ])('%s', async (_name, refused, sent, logged) => {
    const host = createFakeHost();
    host.refuse(FIRST, 'Command notification|listen_notification_actions not found');
    if (!refused.includes(FIRST)) host.answer(FIRST, () => undefined);
    if (refused.includes(SECOND))
      host.refuse(SECOND, 'Command notification|listenNotificationActions not allowed by ACL');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const shell = desktopShellWithoutWindow(host);
    const unbind = bindNotificationActions(shell);
    await settle();
    expect(host.commands()).toEqual(sent);
    expect(host.calls.map((c) => c.args)).toEqual(sent.map(() => ({ event: 'actionPerformed', handler: 1 })));
    expect(error.mock.calls).toEqual(
      logged
        ? [
            [
              'Failed to bind native notification action:',
              'Command notification|listenNotificationActions not allowed by ACL',
            ],
          ]
        : [],
    );
    unbind();
    await settle();
    expect(host.commands().filter((c) => c === REMOVE)).toHaveLength(logged ? 0 : 1);
  });

  test('teardown removes the listener with its event and channel id', async () => {
    const host = createFakeHost();
    const m = await mountShell({ host });
    m.shell.teardown();
    await settle();
    expect(host.calls.filter((c) => c.command === REMOVE)).toEqual([
      {
        command: REMOVE,
        args: { event: 'actionPerformed', channelId: host.calls.find((c) => c.command === FIRST)!.args!.handler },
      },
    ]);
  });

  test('a teardown while the registration is in flight removes it as soon as it succeeds', async () => {
    const host = createFakeHost();
    const registration = deferred();
    host.answer(FIRST, () => registration.promise);
    const shell = desktopShellWithoutWindow(host);
    const unbind = bindNotificationActions(shell);
    unbind();
    await settle();
    expect(host.commands()).toEqual([FIRST]);
    registration.resolve(undefined);
    await settle();
    expect(host.commands()).toEqual([FIRST, REMOVE]);
  });
});
