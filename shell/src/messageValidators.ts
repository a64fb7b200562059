// The exact tests an inbound window message must pass before the shell acts
// on it: kinds, record shapes and field types, case-sensitive, absent and null
// apart. Pure functions, no DOM.
import { isBlank } from './addressRules';
import type { ServiceState, ServiceStatus, ServiceToggleResult, ShellTheme } from './types';

export const THEME_MESSAGE = 'HELMARK_DESKTOP_THEME';
export const SERVICE_STATUS_MESSAGE = 'HELMARK_DESKTOP_SERVICE_STATUS';
export const SERVICE_TOGGLE_RESULT_MESSAGE = 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT';
export const NOTIFICATION_MESSAGE = 'HELMARK_DESKTOP_NOTIFICATION';
export const SERVICE_TOGGLE_MESSAGE = 'HELMARK_DESKTOP_SERVICE_TOGGLE';

export type Data = Record<string, unknown>;

// A record with named fields: not null, not a list, not a text of JSON.
export function isRecord(value: unknown): value is Data {
  return Object.prototype.toString.call(value) === '[object Object]';
}

export function isServiceState(value: unknown): value is ServiceState {
  return value === 'online' || value === 'offline' || value === 'busy';
}

const isOptionalBoolean = (value: unknown) => value === undefined || typeof value === 'boolean';
const isOptionalTextOrNull = (value: unknown) => value === undefined || value === null || typeof value === 'string';
const isFilledText = (value: unknown): value is string => typeof value === 'string' && !isBlank(value);

function payloadOf(data: unknown, type: string): Data | null {
  if (!isRecord(data) || data.type !== type) return null;
  return isRecord(data.payload) ? data.payload : null;
}

export function isThemeMessage(data: unknown): data is { type: string; payload: { theme: ShellTheme } } {
  const payload = payloadOf(data, THEME_MESSAGE);
  return payload !== null && (payload.theme === 'light' || payload.theme === 'dark');
}

export function isServiceStatusMessage(data: unknown): data is { type: string; payload: ServiceStatus } {
  const p = payloadOf(data, SERVICE_STATUS_MESSAGE);
  return (
    p !== null &&
    isFilledText(p.staffId) &&
    isServiceState(p.status) &&
    typeof p.servicePaused === 'boolean' &&
    typeof p.isActive === 'boolean' &&
    isOptionalBoolean(p.imConnected) &&
    isOptionalBoolean(p.imConnecting) &&
    isOptionalTextOrNull(p.imError) &&
    isOptionalTextOrNull(p.connectionUpdatedAt)
  );
}

export function isToggleResultMessage(data: unknown): data is { type: string; payload: ServiceToggleResult } {
  const p = payloadOf(data, SERVICE_TOGGLE_RESULT_MESSAGE);
  if (p === null) return false;
  if (p.ok === true) return typeof p.servicePaused === 'boolean' && isServiceState(p.status);
  if (p.ok === false) return isFilledText(p.error);
  return false;
}

export function isNotificationMessage(data: unknown): data is { type: string; payload?: unknown } {
  return isRecord(data) && data.type === NOTIFICATION_MESSAGE;
}
