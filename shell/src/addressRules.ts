// Back-office addresses and trusted origins. Pure functions on the platform's
// URL parser: they never throw and never log; anything unusable falls back.
import { COMPANY_DOMAIN, DEFAULT_BACK_OFFICE_URL } from './settings';

// White space for trimming: tab, vertical tab, form feed, every Unicode space
// separator (Zs), the byte-order mark and the four line terminators. U+0085
// and the zero-width space U+200B are deliberately not in the set.
const WHITE_SPACE = new Set([
  0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20, 0xa0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007,
  0x2008, 0x2009, 0x200a, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000, 0xfeff,
]);

// One scan from each end, so a long inner run costs no more than its length
// (an end-anchored pattern would retry the run from each of its positions).
export function trimText(text: string): string {
  let start = 0;
  let end = text.length;
  while (start < end && WHITE_SPACE.has(text.charCodeAt(start))) start++;
  while (end > start && WHITE_SPACE.has(text.charCodeAt(end - 1))) end--;
  return text.slice(start, end);
}

export function isBlank(text: string): boolean {
  return trimText(text) === '';
}

function parseAbsolute(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

// An absolute http or https address in serialized form, or the default
// back-office address. Never resolves against a base.
export function normalizeBackOfficeUrl(address?: string | null): string {
  const text = typeof address === 'string' && address !== '' ? address : DEFAULT_BACK_OFFICE_URL;
  const url = parseAbsolute(trimText(text));
  if (url === null) return DEFAULT_BACK_OFFICE_URL;
  return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : DEFAULT_BACK_OFFICE_URL;
}

// https on the company domain itself or on any subdomain of it; the port plays
// no part. An exact comparison of the parsed host: no trailing-dot folding.
export function isTrustedOrigin(value: string): boolean {
  const url = typeof value === 'string' ? parseAbsolute(value) : null;
  if (url === null || url.protocol !== 'https:') return false;
  return url.hostname === COMPANY_DOMAIN || url.hostname.endsWith(`.${COMPANY_DOMAIN}`);
}

// Whether two addresses name the same document once parsed.
export function isSameAddress(a: string, b: string): boolean {
  const first = parseAbsolute(a);
  const second = parseAbsolute(b);
  return first !== null && second !== null && first.href === second.href;
}

function isPresentText(value: unknown): value is string {
  return typeof value === 'string' && !isBlank(value);
}

// The address the frame is to show for a notification's url or ticket id.
// Never leaves the base's origin or the trusted origins.
export function resolveNavigationTarget(base?: string | null, url?: string | null, ticketId?: string | null): string {
  const normalizedBase = normalizeBackOfficeUrl(base);
  if (isPresentText(url)) {
    let resolved: URL;
    let baseUrl: URL;
    try {
      resolved = new URL(trimText(url), normalizedBase);
      baseUrl = new URL(normalizedBase);
    } catch {
      return normalizedBase;
    }
    if (resolved.origin !== baseUrl.origin && !isTrustedOrigin(resolved.origin)) return normalizedBase;
    return resolved.href;
  }
  if (isPresentText(ticketId)) {
    const ticketPage = new URL('/tickets', normalizedBase);
    ticketPage.search = new URLSearchParams({ ticket_id: trimText(ticketId) }).toString();
    return ticketPage.href;
  }
  return normalizedBase;
}
