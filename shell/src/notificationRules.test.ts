import { describe, expect, test, vi } from 'vitest';
import { referenceId, referenceIdRaw } from '../test-support/notificationIdReference';
import {
  notificationIdFor,
  notificationOptionsFor,
  readNotificationTarget,
  type NotificationRequest,
} from './notificationRules';

vi.mock('./settings');

const PRODUCT_NAME = '琪羽SDK客服工作台';

describe('notificationIdFor', () => {
  test.each<[string, NotificationRequest, number]>([
    ['"abc"', { notificationId: 'abc' }, 220460165],
    ['"客", one code unit', { notificationId: '客' }, 1403398674],
    ['the key ":" of an empty request', {}, 528899126],
    ['a numeric ticket id', { ticketId: 42 }, 1083068130],
    ['another numeric ticket id', { ticketId: 7, tag: 't' }, 1083068130],
  ])('worked value: %s', (_name, request, id) => {
    expect(notificationIdFor(request)).toBe(id);
  });

  test('a character beyond the BMP hashes as its two surrogate code units', () => {
    const id = notificationIdFor({ notificationId: '😀' });
    expect(id).toBe(referenceId('\ud83d\ude00'));
    // Hashing its four UTF-8 bytes instead would give another id.
    expect(id).not.toBe(referenceId(String.fromCharCode(0xf0, 0x9f, 0x98, 0x80)));
  });

  test.each<[string, NotificationRequest, string]>([
    ['notificationId first', { notificationId: 'n1', ticketId: 't', tag: 'g', title: 'x' }, 'n1'],
    ['ticketId second', { ticketId: 'n1', tag: 'g' }, 'n1'],
    ['tag third', { tag: 'n1', title: 'x', body: 'y' }, 'n1'],
    ['an empty notificationId is not present', { notificationId: '', ticketId: '42' }, '42'],
    ['zero and false are not present', { notificationId: 0, ticketId: false, tag: 'g' }, 'g'],
    ['NaN and null are not present', { notificationId: NaN, ticketId: null, tag: 'g' }, 'g'],
    ['title and body as sent, untrimmed', { title: ' A ', body: 'B ' }, ' A :B '],
    ['title alone', { title: 'A' }, 'A:'],
    ['body alone', { body: 'B' }, ':B'],
    ['ids are not trimmed', { notificationId: ' n1 ' }, ' n1 '],
  ])('key: %s', (_name, request, key) => {
    expect(notificationIdFor(request)).toBe(referenceId(key));
  });

  test('ids stay in 1..2147483647 and never 0', () => {
    // "qqnx蹹" hashes to 0 exactly, so its halved hash is 0 too.
    expect(Number(referenceIdRaw('qqnx蹹'))).toBe(0);
    expect(notificationIdFor({ notificationId: 'qqnx蹹' })).toBe(1);
    for (let i = 0; i < 2000; i++) {
      const id = notificationIdFor({ notificationId: `k${i}` });
      expect(id).toBeGreaterThanOrEqual(1);
      expect(id).toBeLessThanOrEqual(2147483647);
    }
  });
});

describe('notificationOptionsFor', () => {
  test.each<[string, NotificationRequest, [string, string] | null]>([
    ['both blank: nothing to show', { title: ' ', body: '\u3000' }, null],
    ['a blank title takes the product name', { title: '\t', body: 'b' }, [PRODUCT_NAME, 'b']],
    ['absent texts take the defaults', {}, [PRODUCT_NAME, '你有一条新的客服消息。']],
  ])('%s', (_name, request, texts) => {
    const options = notificationOptionsFor(request);
    expect(options === null ? null : [options.title, options.body]).toEqual(texts);
  });

  test.each([
    ['title', { title: 5 }],
    ['body', { body: true }],
  ])('a %s that is present but not a text throws', (_name, request) => {
    expect(() => notificationOptionsFor(request)).toThrow(TypeError);
  });
});

describe('readNotificationTarget', () => {
  test.each<[string, unknown, string | null, string | null]>([
    ['url and ticket id', { extra: { url: '/t/1', ticketId: '1' } }, '/t/1', '1'],
    ['untrimmed as sent', { extra: { url: ' /t/1 ', ticketId: ' 1 ' } }, ' /t/1 ', ' 1 '],
    ['blank entries', { extra: { url: ' \u3000', ticketId: '' } }, null, null],
    ['a numeric ticket id', { extra: { url: '', ticketId: 42 } }, null, null],
    ['no extra', { actionTypeId: 'default', id: 3 }, null, null],
    ['extra that is not a record', { extra: 'url=/x' }, null, null],
    ['not a record at all', null, null, null],
  ])('%s', (_name, event, url, ticketId) => {
    expect(readNotificationTarget(event)).toEqual({ url, ticketId });
  });
});
