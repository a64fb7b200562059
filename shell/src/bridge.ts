// The shell's end of the window-message channel with the back office.
// Inbound messages are accepted only from trusted origins and only when every
// field passes its exact test; anything else is dropped without a word.
import { isBlank, isTrustedOrigin } from './addressRules';
import type { ShellStore } from './store';
import type { ServiceState, ServiceStatus, ServiceToggleResult, ShellTheme } from './types';

export const THEME_MESSAGE = 'HELMARK_DESKTOP_THEME';
export const SERVICE_STATUS_MESSAGE = 'HELMARK_DESKTOP_SERVICE_STATUS';
export const SERVICE_TOGGLE_RESULT_MESSAGE = 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT';
export const NOTIFICATION_MESSAGE = 'HELMARK_DESKTOP_NOTIFICATION';
export const SERVICE_TOGGLE_MESSAGE = 'HELMARK_DESKTOP_SERVICE_TOGGLE';

type Data = Record<string, unknown>;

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

// The held status keeps exactly the listed fields that the message carried.
function serviceStatusFrom(payload: ServiceStatus): ServiceStatus {
  const status: ServiceStatus = {
    staffId: payload.staffId,
    status: payload.status,
    servicePaused: payload.servicePaused,
    isActive: payload.isActive,
  };
  for (const key of ['imConnected', 'imConnecting', 'imError', 'connectionUpdatedAt'] as const) {
    if (payload[key] !== undefined) Object.assign(status, { [key]: payload[key] });
  }
  return status;
}

function toggleResultFrom(payload: ServiceToggleResult): ServiceToggleResult {
  return payload.ok
    ? { ok: true, status: payload.status, servicePaused: payload.servicePaused }
    : { ok: false, error: payload.error };
}

export interface BridgeTargets {
  store: ShellStore;
  // Hands a notification request on; not waited for.
  notify(request: Data): void;
}

export function onBridgeMessage(targets: BridgeTargets, event: Pick<MessageEvent, 'origin' | 'data'>): void {
  if (!isTrustedOrigin(event.origin)) return;
  const { data } = event;
  const { store } = targets;
  if (isThemeMessage(data)) {
    store.setTheme(data.payload.theme);
  } else if (isServiceStatusMessage(data)) {
    store.receiveServiceStatus(serviceStatusFrom(data.payload));
  } else if (isToggleResultMessage(data)) {
    store.receiveToggleResult(toggleResultFrom(data.payload));
  } else if (isNotificationMessage(data)) {
    targets.notify(isRecord(data.payload) ? data.payload : {});
  }
}

// Asks the back office to pause or resume reception. Addressed to the origin
// of the address the shell last gave the frame; the platform drops it when
// the frame shows anything else.
export function postServiceToggle(store: ShellStore, frameWindow: Window, servicePaused: boolean): void {
  const { frameUrl, baseUrl } = store.getState();
  const targetOrigin = new URL(frameUrl || baseUrl).origin;
  frameWindow.postMessage({ type: SERVICE_TOGGLE_MESSAGE, payload: { servicePaused } }, targetOrigin);
}
