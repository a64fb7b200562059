// Build-time settings, injected by the build from the shared settings file.
declare const __DEFAULT_BACK_OFFICE_URL__: string;
declare const __COMPANY_DOMAIN__: string;
declare const __COMPANY_SITE_URL__: string;

export const DEFAULT_BACK_OFFICE_URL: string = __DEFAULT_BACK_OFFICE_URL__;
export const COMPANY_DOMAIN: string = __COMPANY_DOMAIN__;
export const COMPANY_SITE_URL: string = __COMPANY_SITE_URL__;
export { PRODUCT_NAME } from './productName';
