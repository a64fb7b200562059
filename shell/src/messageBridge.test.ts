import { describe, expect, test, vi } from 'vitest';
import { onBridgeMessage, postServiceToggle } from './messageBridge';
import { createShellStore, type ShellState } from './store';
import type { ServiceStatus } from './types';

vi.mock('./settings');

const BACK_OFFICE = 'https://admin.helmark.com';
const STATUS: ServiceStatus = { staffId: 's-1', status: 'online', servicePaused: false, isActive: true };

const theme = (payload: unknown) => ({ type: 'HELMARK_DESKTOP_THEME', payload });
const status = (payload: unknown) => ({ type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload });
const result = (payload: unknown) => ({ type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT', payload });
const notification = (payload?: unknown) => ({ type: 'HELMARK_DESKTOP_NOTIFICATION', payload });

function setup() {
  const store = createShellStore({
    baseUrl: `${BACK_OFFICE}/`,
    isOnline: true,
    shellTheme: 'light',
    desktopHost: true,
  });
  const notify = vi.fn();
  const send = (data: unknown, origin = BACK_OFFICE) => onBridgeMessage({ store, notify }, { origin, data });
  return { store, notify, send };
}

describe('onBridgeMessage', () => {
  test.each([
    ['the back office', BACK_OFFICE, 'dark'],
    ['another https subdomain', 'https://im.helmark.com', 'dark'],
    ['the company domain with a port', 'https://helmark.com:8443', 'dark'],
    ['http', 'http://admin.helmark.com', 'light'],
    ['the opaque origin', 'null', 'light'],
    ['another host', 'https://admin.helmark.com.evil.net', 'light'],
    ['an empty origin', '', 'light'],
  ])('a theme message from %s', (_name, origin, expected) => {
    const { store, send } = setup();
    send(theme({ theme: 'dark' }), origin);
    expect(store.getState().shellTheme).toBe(expected);
  });

  test.each<[string, unknown, string]>([
    ['untrusted origin', status(STATUS), 'https://evil.example'],
    ['JSON text', JSON.stringify(status(STATUS)), BACK_OFFICE],
    ['unknown type', { type: 'HELMARK_DESKTOP_SERVICE_TOGGLE', payload: { servicePaused: true } }, BACK_OFFICE],
    ['broken status', status({ ...STATUS, imConnected: null }), BACK_OFFICE],
    ['broken toggle result', result({ ok: 'true', status: 'online', servicePaused: true }), BACK_OFFICE],
    ['toggle result with a blank error', result({ ok: false, error: '' }), BACK_OFFICE],
    ['a notification from an untrusted origin', notification({}), 'http://admin.helmark.com'],
    ['a list', [theme({ theme: 'dark' })], BACK_OFFICE],
    ['null', null, BACK_OFFICE],
  ])('a rejected message (%s) changes nothing, logs nothing, hands nothing on', (_name, data, origin) => {
    const { store, notify, send } = setup();
    store.receiveServiceStatus({ ...STATUS, servicePaused: true });
    store.serviceToggleSent();
    const before: ShellState = store.getState();
    const log = vi.spyOn(console, 'error');
    const warn = vi.spyOn(console, 'warn');
    const info = vi.spyOn(console, 'log');
    send(data, origin);
    expect(store.getState()).toBe(before);
    expect(notify).not.toHaveBeenCalled();
    expect([log, warn, info].map((spy) => spy.mock.calls.length)).toEqual([0, 0, 0]);
    vi.restoreAllMocks();
  });

  test('a status message replaces the held status whole and ends a pending request', () => {
    const { store, send } = setup();
    send(status({ ...STATUS, imConnected: false, imError: 'down', extra: 1 }));
    store.serviceToggleSent();
    store.serviceToggleFailed('x');
    send(status({ staffId: 's-2', status: 'busy', servicePaused: true, isActive: false }));
    expect(store.getState()).toMatchObject({
      serviceStatus: { staffId: 's-2', status: 'busy', servicePaused: true, isActive: false },
      togglePending: false,
      toggleError: null,
    });
    expect(store.getState().serviceStatus).not.toHaveProperty('imConnected');
    expect(store.getState().serviceStatus).not.toHaveProperty('extra');
  });

  test('a successful result merges only status and servicePaused', () => {
    const { store, send } = setup();
    const held = { ...STATUS, imConnected: true, imConnecting: false, imError: null, connectionUpdatedAt: 't' };
    send(status(held));
    store.serviceToggleSent();
    send(
      result({ ok: true, status: 'busy', servicePaused: true, isActive: false, staffId: 'other', error: 'ignored' }),
    );
    expect(store.getState()).toMatchObject({ togglePending: false, toggleError: null });
    expect(store.getState().serviceStatus).toEqual({ ...held, status: 'busy', servicePaused: true });
  });

  test('a successful result while no status is held clears pending and error and holds no status', () => {
    const { store, send } = setup();
    store.serviceToggleSent();
    store.serviceToggleFailed('x');
    send(result({ ok: true, status: 'online', servicePaused: false }));
    expect(store.getState()).toMatchObject({ serviceStatus: null, togglePending: false, toggleError: null });
  });

  test('a failed result keeps the status and shows the error exactly as sent', () => {
    const { store, send } = setup();
    send(status(STATUS));
    store.serviceToggleSent();
    send(result({ ok: false, error: '  暂停失败：请稍后  ', status: 'busy', servicePaused: true }));
    expect(store.getState()).toMatchObject({
      serviceStatus: STATUS,
      togglePending: false,
      toggleError: '  暂停失败：请稍后  ',
    });
  });

  test('a result nobody asked for is still taken', () => {
    const { store, send } = setup();
    send(status(STATUS));
    send(result({ ok: true, status: 'online', servicePaused: true }));
    expect(store.getState().serviceStatus).toEqual({ ...STATUS, servicePaused: true });
  });

  test('messages are applied in order: the merge starts from the latest status', () => {
    const { store, send } = setup();
    send(status(STATUS));
    send(status({ ...STATUS, staffId: 's-9', isActive: false }));
    send(result({ ok: true, status: 'busy', servicePaused: true }));
    send(theme({ theme: 'dark' }));
    expect(store.getState()).toMatchObject({
      shellTheme: 'dark',
      serviceStatus: { staffId: 's-9', isActive: false, status: 'busy', servicePaused: true },
    });
  });

  test.each<[string, unknown, unknown]>([
    ['a record payload', notification({ title: 'T', ticketId: 7 }), { title: 'T', ticketId: 7 }],
    ['no payload', { type: 'HELMARK_DESKTOP_NOTIFICATION' }, {}],
    ['null', notification(null), {}],
    ['a boolean', notification(true), {}],
    ['a number', notification(3), {}],
    ['a text', notification('hello'), {}],
    ['a list', notification([{ title: 'T' }]), {}],
  ])('a notification message with %s hands on a request', (_name, data, request) => {
    const { store, notify, send } = setup();
    const before = store.getState();
    send(data);
    expect(notify.mock.calls).toEqual([[request]]);
    expect(store.getState()).toBe(before);
  });
});

describe('postServiceToggle', () => {
  test.each([
    ['the frame address', 'https://admin.helmark.com/tickets?ticket_id=1', true, 'https://admin.helmark.com'],
    [
      'a trusted subdomain the frame was sent to',
      'https://help.helmark.com:8443/x',
      false,
      'https://help.helmark.com:8443',
    ],
    ['the base address when the frame address is empty', '', true, 'https://admin.helmark.com'],
  ])('posts the request to the origin of %s', (_name, frameUrl, servicePaused, origin) => {
    const store = createShellStore({
      baseUrl: 'https://admin.helmark.com/',
      isOnline: true,
      shellTheme: 'light',
      desktopHost: true,
    });
    store.showFrameTarget(frameUrl);
    const postMessage = vi.fn();
    postServiceToggle(store, { postMessage } as unknown as Window, servicePaused);
    expect(postMessage.mock.calls).toEqual([
      [{ type: 'HELMARK_DESKTOP_SERVICE_TOGGLE', payload: { servicePaused } }, origin],
    ]);
  });
});
