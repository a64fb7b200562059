// The product's name, put in by the build from the host's product identity.
declare const __PRODUCT_NAME__: string;

export const PRODUCT_NAME: string = __PRODUCT_NAME__;
