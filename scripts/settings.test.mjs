import { describe, expect, test } from 'vitest';
import { checkSettings, orderedSettings } from './settings.mjs';

const release = {
  COMPANY_DOMAIN: 'helmark.com',
  DEFAULT_BACK_OFFICE_URL: 'https://admin.helmark.com/',
  COMPANY_SITE_URL: 'https://www.helmark.com/',
  BACK_OFFICE_HOST: 'admin.helmark.com',
  API_HOST: 'api.helmark.com',
  REALTIME_HOST: 'ws.helmark.com',
};
const withPort = {
  ...release,
  DEFAULT_BACK_OFFICE_URL: 'https://admin.helmark.com:8443/',
  COMPANY_SITE_URL: 'https://www.helmark.com:8443/',
  SERVICE_PORT: 8443,
};

describe('the service port', () => {
  test.each([
    ['no port anywhere', release, []],
    ['one port on both addresses', withPort, []],
    [
      'an address with a port but no service port',
      { ...release, DEFAULT_BACK_OFFICE_URL: 'https://admin.helmark.com:8443/' },
      ['DEFAULT_BACK_OFFICE_URL "https://admin.helmark.com:8443/" must not carry a port'],
    ],
    [
      'a service port that an address lacks',
      { ...withPort, COMPANY_SITE_URL: 'https://www.helmark.com/' },
      ['COMPANY_SITE_URL "https://www.helmark.com/" must carry the port 8443'],
    ],
    [
      'another port on an address',
      { ...withPort, COMPANY_SITE_URL: 'https://www.helmark.com:9443/' },
      ['COMPANY_SITE_URL "https://www.helmark.com:9443/" must carry the port 8443'],
    ],
  ])('%s', (_, settings, problems) => {
    expect(checkSettings(settings)).toEqual(problems);
  });

  test.each([
    ['a text', '8443'],
    ['443 itself', 443],
    ['zero', 0],
    ['too large', 70000],
    ['a fraction', 8443.5],
  ])('refuses %s as the port', (_, port) => {
    expect(checkSettings({ ...withPort, SERVICE_PORT: port })).toContain(
      'SERVICE_PORT must be an integer port from 1 to 65535 other than 443, or absent',
    );
  });

  test('host settings never carry a port', () => {
    expect(checkSettings({ ...withPort, API_HOST: 'api.helmark.com:8443' })).toEqual([
      'API_HOST "api.helmark.com:8443" must be a plain lower-case host name without port',
    ]);
  });
});

describe('the checked settings handed to the host build', () => {
  test.each([
    ["in the fields' order", release],
    ['from a file in another order, the port last', Object.fromEntries(Object.entries(withPort).reverse())],
  ])('%s', (_, settings) => {
    const keys = Object.keys(orderedSettings(settings));
    expect(keys).toEqual([
      'COMPANY_DOMAIN',
      'DEFAULT_BACK_OFFICE_URL',
      'COMPANY_SITE_URL',
      'BACK_OFFICE_HOST',
      'API_HOST',
      'REALTIME_HOST',
      ...('SERVICE_PORT' in settings ? ['SERVICE_PORT'] : []),
    ]);
    expect(orderedSettings(settings)).toEqual(settings);
  });
});
