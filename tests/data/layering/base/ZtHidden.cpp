// What a macro names is known only to the preprocessor.
#define ZT_HIDDEN "model/ZaModel.h"
#include ZT_HIDDEN
#  include   ZT_HIDDEN // spaced
