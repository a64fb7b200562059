import { describe, expect, test } from 'vitest';
import { loadProductIdentity, readProductIdentity } from './productIdentity.mjs';

describe('the product identity read from the host header', () => {
  test('the shell gets the product name the host is built with', () => {
    expect(loadProductIdentity().PRODUCT_NAME).toBe('琪羽SDK客服工作台');
  });

  test.each([
    ['no lines at all', ''],
    ['a name in another form', 'constexpr const char* PRODUCT_NAME = "x";'],
    ['an empty name', 'inline constexpr const char* PRODUCT_NAME = "";'],
  ])('%s is refused', (_, text) => {
    expect(() => readProductIdentity(text)).toThrow(/defines no PRODUCT_NAME/);
  });
});
