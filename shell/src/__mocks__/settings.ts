// Fixed settings for unit tests (`vi.mock('./settings')`), so that the tables
// of cases do not depend on the settings file the build happens to use.
export const DEFAULT_BACK_OFFICE_URL = 'https://admin.helmark.com/';
export const COMPANY_DOMAIN = 'helmark.com';
export const COMPANY_SITE_URL = 'https://www.helmark.com/';
export { PRODUCT_NAME } from '../productName';
