import { DEFAULT_BACK_OFFICE_URL, PRODUCT_NAME } from './settings';

// Placeholder shell: the frame of the back office under the brand.
export function App() {
  return (
    <main class="app-shell app-shell-light">
      <section class="content-frame">
        <iframe class="admin-frame" title={PRODUCT_NAME} src={DEFAULT_BACK_OFFICE_URL} />
      </section>
    </main>
  );
}
