// The pure rules of desktop notifications: the texts, the notification id, the
// options record handed to the notification service and the target read back
// from a click. No DOM and no host; notifications.tsx does the talking.
import { isBlank, trimText } from './addressRules';
import { isRecord } from './messageValidators';
import { PRODUCT_NAME } from './settings';
import type { NotificationPermissionState } from './types';

export type NotificationRequest = Record<string, unknown>;

export const DEFAULT_NOTIFICATION_BODY = '你有一条新的客服消息。';

export const TEST_NOTIFICATION: NotificationRequest = {
  title: PRODUCT_NAME,
  body: '系统通知已开启。点击通知会回到客服后台。',
  tag: 'helmark-desktop-test',
  url: '/tickets',
};

export const NOTIFICATION_LABELS: Record<NotificationPermissionState, string> = {
  unsupported: '通知不可用',
  'needs-permission': '通知待授权',
  enabled: '通知已开',
  blocked: '通知被拦截',
};

// Present: anything but absent, null, the empty text, zero, not-a-number or false.
export function isPresent(value: unknown): boolean {
  return Boolean(value);
}

const FNV_OFFSET_BASIS = 2166136261;
const FNV_PRIME = 16777619;

// 32-bit FNV-1a over the key's UTF-16 code units, halved; never 0. A key that
// is not a text has no code units and gives the halved offset basis.
export function notificationIdFor(request: NotificationRequest): number {
  const key =
    [request.notificationId, request.ticketId, request.tag].find(isPresent) ??
    `${isPresent(request.title) ? request.title : ''}:${isPresent(request.body) ? request.body : ''}`;
  let hash = FNV_OFFSET_BASIS;
  if (typeof key === 'string') {
    for (let i = 0; i < key.length; i++) {
      hash = Math.imul(hash ^ key.charCodeAt(i), FNV_PRIME) >>> 0;
    }
  }
  const id = hash >>> 1;
  return id === 0 ? 1 : id;
}

export interface NotificationOptions {
  id: number;
  title: string;
  body: string;
  autoCancel: boolean;
  silent: boolean;
  extra: Record<string, unknown>;
}

const EXTRA_KEYS = ['tag', 'channelId', 'channelType', 'url', 'ticketId', 'notificationId', 'eventType'] as const;

export function notificationExtra(request: NotificationRequest): Record<string, unknown> {
  const extra: Record<string, unknown> = {};
  for (const key of EXTRA_KEYS) {
    const value = request[key];
    // channelType is passed on even when it is an empty text or zero.
    const passed = key === 'channelType' ? value !== undefined && value !== null : isPresent(value);
    extra[key] = passed ? value : '';
  }
  return extra;
}

function textField(value: unknown, fallback: string, name: string): string {
  const text = isPresent(value) ? value : fallback;
  if (typeof text !== 'string') throw new TypeError(`Notification ${name} must be a text`);
  return trimText(text);
}

// What the notification service is handed for a request, or null when title
// and body are both blank. A title or body that is present but no text throws.
export function notificationOptionsFor(request: NotificationRequest): NotificationOptions | null {
  const title = textField(request.title, PRODUCT_NAME, 'title');
  const body = textField(request.body, DEFAULT_NOTIFICATION_BODY, 'body');
  if (title === '' && body === '') return null;
  return {
    id: notificationIdFor(request),
    title: title === '' ? PRODUCT_NAME : title,
    body,
    autoCancel: true,
    silent: false,
    extra: notificationExtra(request),
  };
}

export interface NotificationTarget {
  url: string | null;
  ticketId: string | null;
}

export function readNotificationTarget(event: unknown): NotificationTarget {
  const extra = isRecord(event) && isRecord(event.extra) ? event.extra : {};
  const text = (value: unknown) => (typeof value === 'string' && !isBlank(value) ? value : null);
  return { url: text(extra.url), ticketId: text(extra.ticketId) };
}
