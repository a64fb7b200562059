import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';
import { embedPageScript, loadPageScript, readPrivateOriginLiteral } from './pageScripts.mjs';

describe('page scripts as the host embeds them', () => {
  test('as written, with only the private origin put in as a string literal', () => {
    const written = readFileSync(
      path.join(fileURLToPath(import.meta.url), '../../host/tests/page-scripts/verbatim.js'),
      'utf8',
    );
    const embedded = loadPageScript('host/tests/page-scripts/verbatim.js');
    expect(embedded).toBe(written.replace('__HELMARK_PRIVATE_ORIGIN__', '"helmark://localhost"'));
    expect(embedded).toContain("const marker = '@PROJECT_NAME@';");
  });

  test('every mention of the name is replaced', () => {
    expect(embedPageScript('a(__HELMARK_PRIVATE_ORIGIN__, __HELMARK_PRIVATE_ORIGIN__)', '"o"')).toBe('a("o", "o")');
  });

  test.each([
    ['no line at all', '#pragma once\n'],
    ['the line in another form', '\nconstexpr char kPrivateOrigin[] = "helmark://localhost";\n'],
    ['an empty origin', '\ninline constexpr char kPrivateOrigin[] = "";\n'],
  ])('%s is refused', (_, header) => {
    expect(() => readPrivateOriginLiteral(header)).toThrow(/must write kPrivateOrigin on one line/);
  });
});
