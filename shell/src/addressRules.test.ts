import { describe, expect, test, vi } from 'vitest';
import {
  isBlank,
  isSameAddress,
  isTrustedOrigin,
  normalizeBackOfficeUrl,
  resolveNavigationTarget,
  trimText,
} from './addressRules';

vi.mock('./settings');

const DEFAULT = 'https://admin.helmark.com/';

// Every code point that counts as white space, and those that look like it but do not.
const WHITE_SPACE: Array<[string, number]> = [
  ['tab', 0x09],
  ['line feed', 0x0a],
  ['vertical tab', 0x0b],
  ['form feed', 0x0c],
  ['carriage return', 0x0d],
  ['space', 0x20],
  ['no-break space', 0xa0],
  ['ogham space mark', 0x1680],
  ...Array.from({ length: 11 }, (_, i): [string, number] => [`space U+${(0x2000 + i).toString(16)}`, 0x2000 + i]),
  ['line separator', 0x2028],
  ['paragraph separator', 0x2029],
  ['narrow no-break space', 0x202f],
  ['medium mathematical space', 0x205f],
  ['ideographic space', 0x3000],
  ['byte-order mark', 0xfeff],
];
const NOT_WHITE_SPACE: Array<[string, number]> = [
  ['next line U+0085', 0x85],
  ['zero-width space U+200B', 0x200b],
  ['zero-width joiner U+200D', 0x200d],
  ['mongolian vowel separator U+180E', 0x180e],
  ['information separator U+001F', 0x1f],
];

describe('trimming and blank', () => {
  test.each(WHITE_SPACE)('%s is trimmed at both ends', (_name, codePoint) => {
    const c = String.fromCodePoint(codePoint);
    expect(trimText(`${c}${c}a${c}b${c}`)).toBe(`a${c}b`);
    expect(isBlank(c)).toBe(true);
  });

  test.each(NOT_WHITE_SPACE)('%s is kept', (_name, codePoint) => {
    const c = String.fromCodePoint(codePoint);
    expect(trimText(` ${c}a${c} `)).toBe(`${c}a${c}`);
    expect(isBlank(c)).toBe(false);
  });

  test('the shell trims exactly the listed code points, and they include every space separator', () => {
    const listed = new Set(WHITE_SPACE.map(([, codePoint]) => codePoint));
    const trimmed: number[] = [];
    for (let codePoint = 0; codePoint <= 0xffff; codePoint++) {
      const c = String.fromCharCode(codePoint);
      if (isBlank(c)) trimmed.push(codePoint);
      if (/\p{Zs}/u.test(c)) expect(listed.has(codePoint)).toBe(true);
    }
    expect(trimmed).toEqual([...listed].sort((a, b) => a - b));
  });
});

// Long runs of white space inside a text, as a visitor's chat text forwarded
// in a notification may carry. The platform's own trim (the same set of code
// points, checked above) is the reference. A rule that rescans the run from
// each of its positions needs many seconds for one such text and fails here
// by the test timeout.
describe('long white-space runs take time linear in their length', () => {
  const run = (c: string) => c.repeat(150_000);
  test.each<[string, string]>([
    ['spaces between two letters', `a${run(' ')}b`],
    ['ideographic spaces, then a line break at the end', `a${run('\u3000')}b\r\n`],
    ['mixed white space inside and at the start', `\t${run(' \u00a0')}x`],
    ['a run ended by a zero-width space', `a${run(' ')}\u200b`],
    ['nothing but white space', run(' ')],
  ])('trimText: %s', (_name, text) => {
    expect(trimText(text)).toBe(text.trim());
  });

  test('isBlank', () => {
    expect(isBlank(`a${run(' ')}b`)).toBe(false);
  });

  test('normalizeBackOfficeUrl', () => {
    expect(normalizeBackOfficeUrl(`https://admin.helmark.com/${run(' ')}x`)).toBe(
      `https://admin.helmark.com/${run('%20')}x`,
    );
  });

  test('resolveNavigationTarget', () => {
    expect(resolveNavigationTarget(DEFAULT, `/a${run(' ')}b`, undefined)).toBe(`${DEFAULT}a${run('%20')}b`);
  });
});

describe('normalizeBackOfficeUrl', () => {
  test.each<[string, string | null | undefined, string]>([
    ['no input', undefined, DEFAULT],
    ['null', null, DEFAULT],
    ['empty text', '', DEFAULT],
    ['spaces, no-break and ideographic spaces, line breaks', ' \u00a0\u3000\r\n\u2028\t', DEFAULT],
    [
      'https address wrapped in spaces and line breaks',
      ' \n https://admin.helmark.com/chat?x=1#top \r\n\u3000',
      'https://admin.helmark.com/chat?x=1#top',
    ],
    ['capitals and the default https port', 'HTTPS://Admin.HELMARK.com:443', 'https://admin.helmark.com/'],
    ['capitals and the default http port', 'HTTP://Admin.Helmark.Com:80', 'http://admin.helmark.com/'],
    ['another port is kept', 'https://admin.helmark.com:8443', 'https://admin.helmark.com:8443/'],
    ['http address on any host', 'http://example.org/a', 'http://example.org/a'],
    ['relative reference', '/tickets', DEFAULT],
    ['text without a scheme', 'admin.helmark.com', DEFAULT],
    ['file address', 'file:///etc/passwd', DEFAULT],
    ['ftp address', 'ftp://admin.helmark.com/', DEFAULT],
    ['data address', 'data:text/html,hi', DEFAULT],
    ['mailto address', 'mailto:a@helmark.com', DEFAULT],
    ['script address', 'javascript:alert(1)', DEFAULT],
    ['port above 65535', 'https://admin.helmark.com:65536/', DEFAULT],
    ['https without a host', 'https://', DEFAULT],
    ['space inside the path', 'https://admin.helmark.com/a b', 'https://admin.helmark.com/a%20b'],
    ['zero-width space is not trimmed and breaks the address', '\u200bhttps://admin.helmark.com/', DEFAULT],
  ])('%s', (_name, input, expected) => {
    expect(normalizeBackOfficeUrl(input)).toBe(expected);
  });
});

describe('isTrustedOrigin', () => {
  test.each<[string, string, boolean]>([
    ['the company domain', 'https://helmark.com', true],
    ['the company domain with a port', 'https://helmark.com:8443', true],
    ['a subdomain', 'https://admin.helmark.com', true],
    ['a deep subdomain', 'https://a.b.c.helmark.com', true],
    ['a whole address on a subdomain', 'https://admin.helmark.com/tickets?x=1', true],
    ['capital letters in the host', 'https://ADMIN.Helmark.COM', true],
    ['http', 'http://admin.helmark.com', false],
    ['wss', 'wss://admin.helmark.com', false],
    ['letters directly in front of the domain', 'https://evilhelmark.com', false],
    ['further labels after the domain', 'https://helmark.com.evil.net', false],
    ['a subdomain with further labels after the domain', 'https://admin.helmark.com.evil.net', false],
    ['a trailing dot', 'https://admin.helmark.com.', false],
    ['the bare domain with a trailing dot', 'https://helmark.com.', false],
    ['another domain', 'https://helmark.org', false],
    ['the opaque origin', 'null', false],
    ['the empty text', '', false],
    ['a host without a scheme', 'admin.helmark.com', false],
    ['a relative path', '/tickets', false],
  ])('%s', (_name, value, expected) => {
    expect(isTrustedOrigin(value)).toBe(expected);
  });
});

describe('isSameAddress', () => {
  test.each([
    ['the same text', 'https://admin.helmark.com/a?b=1', 'https://admin.helmark.com/a?b=1', true],
    ['the same once serialised', 'HTTPS://Admin.Helmark.com:443', 'https://admin.helmark.com/', true],
    ['another path', 'https://admin.helmark.com/a', 'https://admin.helmark.com/b', false],
    ['another query', 'https://admin.helmark.com/?a', 'https://admin.helmark.com/?b', false],
    ['a fragment more', 'https://admin.helmark.com/', 'https://admin.helmark.com/#x', false],
    ['one not an address', 'admin.helmark.com', 'https://admin.helmark.com/', false],
    ['neither an address, though equal', 'x', 'x', false],
  ])('%s → %s', (_name, a, b, expected) => {
    expect(isSameAddress(a, b)).toBe(expected);
    expect(isSameAddress(b, a)).toBe(expected);
  });
});

describe('resolveNavigationTarget', () => {
  test.each<[string, string | undefined, string | undefined, string | undefined, string]>([
    ['relative path against a root base', DEFAULT, 'tickets/7', undefined, 'https://admin.helmark.com/tickets/7'],
    [
      'relative path against a deeper base',
      'https://admin.helmark.com/app/home',
      'tickets/7',
      undefined,
      'https://admin.helmark.com/app/tickets/7',
    ],
    [
      'absolute path against a deeper base',
      'https://admin.helmark.com/app/home',
      '/tickets',
      undefined,
      'https://admin.helmark.com/tickets',
    ],
    [
      'same origin with path, query and fragment',
      DEFAULT,
      'https://admin.helmark.com/t/1?a=b#c',
      undefined,
      'https://admin.helmark.com/t/1?a=b#c',
    ],
    [
      'explicit port 443 counts as the same origin',
      DEFAULT,
      'https://admin.helmark.com:443/x',
      undefined,
      'https://admin.helmark.com/x',
    ],
    ['trimmed url', DEFAULT, ' \u3000/tickets\n', undefined, 'https://admin.helmark.com/tickets'],
    [
      'another subdomain of the company',
      DEFAULT,
      'https://help.helmark.com/faq',
      undefined,
      'https://help.helmark.com/faq',
    ],
    [
      'the bare company domain passes the trust test',
      DEFAULT,
      'https://helmark.com/',
      undefined,
      'https://helmark.com/',
    ],
    ['a foreign host', DEFAULT, 'https://evil.example/x', '42', DEFAULT],
    ['a scheme-relative url to a foreign host', DEFAULT, '//evil.example/x', undefined, DEFAULT],
    [
      'a scheme-relative url to a company host',
      DEFAULT,
      '//help.helmark.com/x',
      undefined,
      'https://help.helmark.com/x',
    ],
    ['http on the back office host', DEFAULT, 'http://admin.helmark.com/x', undefined, DEFAULT],
    ['a script address', DEFAULT, 'javascript:alert(1)', undefined, DEFAULT],
    ['a data address', DEFAULT, 'data:text/html,<b>x</b>', undefined, DEFAULT],
    ['a url that does not parse, with a ticket id', DEFAULT, 'https://admin.helmark.com:70000/', '42', DEFAULT],
    ['a rejected url does not fall back to the ticket', DEFAULT, 'https://evil.example/', '42', DEFAULT],
    [
      'blank url and a ticket id with spaces',
      DEFAULT,
      ' \t',
      '  42 ',
      'https://admin.helmark.com/tickets?ticket_id=42',
    ],
    [
      'ticket id with a space and an ampersand',
      DEFAULT,
      undefined,
      'a b&c',
      'https://admin.helmark.com/tickets?ticket_id=a+b%26c',
    ],
    [
      'ticket id in Chinese',
      DEFAULT,
      undefined,
      '客服',
      'https://admin.helmark.com/tickets?ticket_id=%E5%AE%A2%E6%9C%8D',
    ],
    [
      'ticket id with form-encoding specials',
      DEFAULT,
      undefined,
      "*-._~!'()/?=",
      'https://admin.helmark.com/tickets?ticket_id=*-._%7E%21%27%28%29%2F%3F%3D',
    ],
    [
      'ticket page lies at the root whatever the base',
      'https://admin.helmark.com/app/x?y=1#z',
      '',
      '9',
      'https://admin.helmark.com/tickets?ticket_id=9',
    ],
    [
      'neither url nor ticket id',
      'https://admin.helmark.com/app',
      undefined,
      undefined,
      'https://admin.helmark.com/app',
    ],
    ['blank url and blank ticket id', DEFAULT, '\u00a0', '\u3000', DEFAULT],
    ['zero-width space is not blank', DEFAULT, '\u200b', '42', 'https://admin.helmark.com/%E2%80%8B'],
    ['absent base means the default', undefined, '/tickets', undefined, 'https://admin.helmark.com/tickets'],
    ['unusable base means the default', 'ftp://x/', undefined, '1', 'https://admin.helmark.com/tickets?ticket_id=1'],
  ])('%s', (_name, base, url, ticketId, expected) => {
    expect(resolveNavigationTarget(base, url, ticketId)).toBe(expected);
  });
});
