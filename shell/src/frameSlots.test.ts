import { describe, expect, test } from 'vitest';
import { frameSlots, withoutRetired, type FrameSlot } from './frameSlots';

const slot = (key: number, url: string, retiring = false): FrameSlot => ({ key, url, retiring });
const A = 'https://admin.helmark.com/';
const T = 'https://admin.helmark.com/tickets?ticket_id=7';

describe('frameSlots', () => {
  test.each<[string, FrameSlot[], number, string, FrameSlot[]]>([
    ['the first frame', [], 0, A, [slot(0, A)]],
    ['a new key: the old one retires, the new one comes last', [slot(0, A)], 1, T, [slot(0, A, true), slot(1, T)]],
    ['a reload to the same address', [slot(0, A)], 1, A, [slot(0, A, true), slot(1, A)]],
    [
      'another key while one still retires',
      [slot(0, A, true), slot(1, T)],
      2,
      A,
      [slot(0, A, true), slot(1, T, true), slot(2, A)],
    ],
    ['the same key with a new address: the same element, moved', [slot(3, A)], 3, T, [slot(3, T)]],
  ])('%s', (_name, slots, key, url, expected) => {
    expect(frameSlots(slots, key, url)).toEqual(expected);
  });

  test('nothing changed: the very same list, so nothing is drawn anew', () => {
    const slots = [slot(0, A, true), slot(1, T)];
    expect(frameSlots(slots, 1, T)).toBe(slots);
  });
});

describe('withoutRetired', () => {
  test.each<[string, FrameSlot[], number[], FrameSlot[]]>([
    ['the retired ones named', [slot(0, A, true), slot(1, T, true), slot(2, A)], [0, 1], [slot(2, A)]],
    [
      'one retired since is kept',
      [slot(0, A, true), slot(1, T, true), slot(2, A)],
      [0],
      [slot(1, T, true), slot(2, A)],
    ],
    ['the current one is never let go', [slot(2, A)], [2], [slot(2, A)]],
  ])('%s', (_name, slots, keys, expected) => {
    expect(withoutRetired(slots, new Set(keys))).toEqual(expected);
  });
});
