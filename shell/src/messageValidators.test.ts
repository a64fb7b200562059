import { describe, expect, test, vi } from 'vitest';
import {
  isNotificationMessage,
  isServiceState,
  isServiceStatusMessage,
  isThemeMessage,
  isToggleResultMessage,
} from './messageValidators';
import type { ServiceStatus } from './types';

vi.mock('./settings');

const STATUS: ServiceStatus = { staffId: 's-1', status: 'online', servicePaused: false, isActive: true };

const theme = (payload: unknown) => ({ type: 'HELMARK_DESKTOP_THEME', payload });
const status = (payload: unknown) => ({ type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload });
const result = (payload: unknown) => ({ type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT', payload });
const notification = (payload?: unknown) => ({ type: 'HELMARK_DESKTOP_NOTIFICATION', payload });
const without = (key: string) => Object.fromEntries(Object.entries(STATUS).filter(([k]) => k !== key));

describe('isServiceState', () => {
  test.each([
    ['online', true],
    ['offline', true],
    ['busy', true],
    ['Online', false],
    ['away', false],
    [' online', false],
    ['', false],
    [null, false],
    [undefined, false],
    [1, false],
  ])('%j → %s', (value, expected) => {
    expect(isServiceState(value)).toBe(expected);
  });
});

describe('validators', () => {
  test.each<[string, unknown, boolean]>([
    ['light', theme({ theme: 'light' }), true],
    ['dark', theme({ theme: 'dark' }), true],
    ['extra fields in payload and envelope', { ...theme({ theme: 'dark', x: 1 }), extra: true }, true],
    ['"Dark"', theme({ theme: 'Dark' }), false],
    ['"system"', theme({ theme: 'system' }), false],
    ['no payload', { type: 'HELMARK_DESKTOP_THEME' }, false],
    ['null payload', theme(null), false],
    ['payload as a list', theme(['dark']), false],
    ['payload as JSON text', theme('{"theme":"dark"}'), false],
    ['whole message as JSON text', JSON.stringify(theme({ theme: 'dark' })), false],
    ['type in lower case', { type: 'helmark_desktop_theme', payload: { theme: 'dark' } }, false],
    ['null data', null, false],
  ])('theme message: %s', (_name, data, expected) => {
    expect(isThemeMessage(data)).toBe(expected);
  });

  test.each<[string, unknown, boolean]>([
    ['the required fields', status(STATUS), true],
    [
      'every field',
      status({
        ...STATUS,
        imConnected: true,
        imConnecting: false,
        imError: 'x',
        connectionUpdatedAt: '2024-01-01T00:00:00Z',
      }),
      true,
    ],
    ['imError null', status({ ...STATUS, imError: null }), true],
    ['connectionUpdatedAt null', status({ ...STATUS, connectionUpdatedAt: null }), true],
    ['connectionUpdatedAt that is no date', status({ ...STATUS, connectionUpdatedAt: 'yesterday-ish' }), true],
    [
      'fields explicitly undefined count as absent',
      status({ ...STATUS, imConnected: undefined, imError: undefined }),
      true,
    ],
    ['staffId with spaces around', status({ ...STATUS, staffId: '  s-1 ' }), true],
    ['extra fields', status({ ...STATUS, avatar: 'x.png' }), true],
    ['busy', status({ ...STATUS, status: 'busy' }), true],
    ['JSON text instead of a record', JSON.stringify(status(STATUS)), false],
    ['payload as JSON text', status(JSON.stringify(STATUS)), false],
    ['white-space staffId', status({ ...STATUS, staffId: ' \u3000\n' }), false],
    ['empty staffId', status({ ...STATUS, staffId: '' }), false],
    ['numeric staffId', status({ ...STATUS, staffId: 7 }), false],
    ['status "away"', status({ ...STATUS, status: 'away' }), false],
    ['status "Online"', status({ ...STATUS, status: 'Online' }), false],
    ['absent status', status(without('status')), false],
    ['servicePaused as text', status({ ...STATUS, servicePaused: 'false' }), false],
    ['absent servicePaused', status(without('servicePaused')), false],
    ['absent isActive', status(without('isActive')), false],
    ['isActive as number', status({ ...STATUS, isActive: 1 }), false],
    ['null imConnected', status({ ...STATUS, imConnected: null }), false],
    ['null imConnecting', status({ ...STATUS, imConnecting: null }), false],
    ['imConnected as text', status({ ...STATUS, imConnected: 'true' }), false],
    ['imError as number', status({ ...STATUS, imError: 500 }), false],
    ['connectionUpdatedAt as number', status({ ...STATUS, connectionUpdatedAt: 1700000000 }), false],
    ['no payload', { type: 'HELMARK_DESKTOP_SERVICE_STATUS' }, false],
    ['wrong type case', { type: 'HELMARK_DESKTOP_Service_STATUS', payload: STATUS }, false],
  ])('status message: %s', (_name, data, expected) => {
    expect(isServiceStatusMessage(data)).toBe(expected);
  });

  test.each<[string, unknown, boolean]>([
    ['success', result({ ok: true, status: 'online', servicePaused: true }), true],
    ['failure', result({ ok: false, error: '暂停失败' }), true],
    ['failure with spaces around the error', result({ ok: false, error: '  x  ' }), true],
    [
      'success that also carries an error',
      result({ ok: true, status: 'busy', servicePaused: false, error: 'x' }),
      true,
    ],
    [
      'failure that also carries status and servicePaused',
      result({ ok: false, error: 'x', status: 'nope', servicePaused: 3 }),
      true,
    ],
    ['ok as the text "true"', result({ ok: 'true', status: 'online', servicePaused: true }), false],
    ['ok as a number', result({ ok: 1, status: 'online', servicePaused: true }), false],
    ['ok absent', result({ status: 'online', servicePaused: true }), false],
    ['success without servicePaused', result({ ok: true, status: 'online' }), false],
    ['success with a wrong status', result({ ok: true, status: 'away', servicePaused: true }), false],
    ['failure with a blank error', result({ ok: false, error: ' \t' }), false],
    ['failure without an error', result({ ok: false }), false],
    ['failure with a numeric error', result({ ok: false, error: 500 }), false],
    ['null payload', result(null), false],
  ])('toggle result: %s', (_name, data, expected) => {
    expect(isToggleResultMessage(data)).toBe(expected);
  });

  test.each<[string, unknown, boolean]>([
    ['with a payload', notification({ title: 'x' }), true],
    ['without a payload', { type: 'HELMARK_DESKTOP_NOTIFICATION' }, true],
    ['with a payload that is not a record', notification(42), true],
    ['JSON text', JSON.stringify(notification({})), false],
    ['another type', theme({}), false],
  ])('notification message: %s', (_name, data, expected) => {
    expect(isNotificationMessage(data)).toBe(expected);
  });
});
