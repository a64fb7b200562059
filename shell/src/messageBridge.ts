// The message bridge: the shell's end of the window-message channel with the
// back office. Inbound messages are accepted only from trusted origins and only
// when every field passes its exact test (messageValidators.ts); anything else
// is dropped without a word.
import { isTrustedOrigin } from './addressRules';
import {
  SERVICE_TOGGLE_MESSAGE,
  isNotificationMessage,
  isRecord,
  isServiceStatusMessage,
  isThemeMessage,
  isToggleResultMessage,
  type Data,
} from './messageValidators';
import type { ShellStore } from './store';
import type { ServiceStatus, ServiceToggleResult } from './types';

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

export interface MessageBridgeTargets {
  store: ShellStore;
  // Hands a notification request on; not waited for.
  notify(request: Data): void;
}

export function onBridgeMessage(targets: MessageBridgeTargets, event: Pick<MessageEvent, 'origin' | 'data'>): void {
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
