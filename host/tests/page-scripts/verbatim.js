// Not run: texts a configure step would rewrite, which the embedding keeps as
// written: @PROJECT_NAME@, @UNDEFINED@, ${PROJECT_NAME}, $ENV{HOME}, a backslash
// \n \\; semicolons; "double" and 'single' quotes; 客服工作台.
#cmakedefine HELMARK_SOMETHING
const marker = '@PROJECT_NAME@';
const origin = __HELMARK_PRIVATE_ORIGIN__;
