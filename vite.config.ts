import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import path from 'node:path';
// @ts-expect-error plain ES module without type declarations
import { loadSettings } from './scripts/settings.mjs';
// @ts-expect-error plain ES module without type declarations
import { loadProductIdentity } from './scripts/productIdentity.mjs';

// HELMARK_SETTINGS picks the settings file (release by default) and
// HELMARK_DIST_DIR the output folder; the host build sets both.
const settings = loadSettings();
const outDir = path.resolve(process.env.HELMARK_DIST_DIR || 'dist');
const { PRODUCT_NAME } = loadProductIdentity();
const escapeHtml = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The page's title is the product name, put in where index.html says %PRODUCT_NAME%.
const productName = {
  name: 'helmark-product-name',
  transformIndexHtml: (html: string) => html.replaceAll('%PRODUCT_NAME%', escapeHtml(PRODUCT_NAME)),
};

export default defineConfig({
  root: 'shell',
  plugins: [preact(), productName],
  define: {
    __DEFAULT_BACK_OFFICE_URL__: JSON.stringify(settings.DEFAULT_BACK_OFFICE_URL),
    __COMPANY_DOMAIN__: JSON.stringify(settings.COMPANY_DOMAIN),
    __COMPANY_SITE_URL__: JSON.stringify(settings.COMPANY_SITE_URL),
    __PRODUCT_NAME__: JSON.stringify(PRODUCT_NAME),
  },
  server: { host: '127.0.0.1', port: 5181, strictPort: true },
  build: {
    outDir,
    emptyOutDir: true,
    modulePreload: { polyfill: false },
  },
  test: {
    root: '.',
    include: ['shell/**/*.test.ts', 'shell/**/*.test.tsx', 'scripts/**/*.test.mjs'],
    environment: 'happy-dom',
    environmentOptions: { happyDOM: { settings: { enableIframePageLoading: true } } },
    setupFiles: ['shell/test-support/testSetup.ts'],
  },
});
