// Reads the product's identity from host/src/core/product_identity.hpp, the one
// place it is written, in the same line form host/cmake/product_identity.cmake
// reads, so the shell names the product as the host does.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const IDENTITY_HEADER = path.join(repoRoot, 'host', 'src', 'core', 'product_identity.hpp');

const LINE = /^inline constexpr const char\* ([A-Z_]+) = "([^"]*)";$/;

// Returns the header's constants by name; throws when `required` are missing.
export function readProductIdentity(text, required = ['PRODUCT_NAME']) {
  const identity = {};
  for (const line of text.split('\n')) {
    const match = LINE.exec(line.trim());
    if (match) identity[match[1]] = match[2];
  }
  const missing = required.filter((name) => !identity[name]);
  if (missing.length) throw new Error(`${IDENTITY_HEADER} defines no ${missing.join(', ')}`);
  return identity;
}

export function loadProductIdentity() {
  return readProductIdentity(readFileSync(IDENTITY_HEADER, 'utf8'));
}
