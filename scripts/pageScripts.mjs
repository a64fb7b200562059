// The host's page scripts as the host compiles them in
// (host/cmake/page_scripts.cmake): the text as written, with the one name
// __HELMARK_PRIVATE_ORIGIN__ put in as the private origin's string literal, read
// from its one line in private_origin.hpp. The fake hosts of the shell's tests
// run these texts, so the tests exercise the scripts the host injects.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const ORIGIN_HEADER = path.join(repoRoot, 'host', 'src', 'platform', 'gtk', 'web_view', 'private_origin.hpp');

const ORIGIN_LINE = /\ninline constexpr char kPrivateOrigin\[\] = "([^"\n]+)";\n/;

// The origin's literal from the header's text; throws where the line is missing.
export function readPrivateOriginLiteral(header) {
  const match = ORIGIN_LINE.exec(header);
  if (!match) throw new Error(`${ORIGIN_HEADER} must write kPrivateOrigin on one line`);
  return `"${match[1]}"`;
}

export function embedPageScript(text, originLiteral) {
  return text.replaceAll('__HELMARK_PRIVATE_ORIGIN__', originLiteral);
}

// `script` is a path below the repository, e.g. "host/page-scripts/notification-shim.js".
export function loadPageScript(script) {
  const origin = readPrivateOriginLiteral(readFileSync(ORIGIN_HEADER, 'utf8'));
  return embedPageScript(readFileSync(path.join(repoRoot, script), 'utf8'), origin);
}
