// The two resource trees of the skin, compiled by rcc (format version 2,
// uncompressed) and included here so that both live in one translation unit.
// Static objects of one unit are constructed in the order they are defined and
// destroyed in the reverse order, so loading the library registers the image
// tree and then the style-sheet tree, and unloading unregisters the style-sheet
// tree first and the image tree last.
//
// Each generated unit defines its tables and its registering object under the
// same names; the macros below give every unit its own names.

#define qt_resource_data images_resource_data
#define qt_resource_name images_resource_name
#define qt_resource_struct images_resource_struct
#define initializer images_initializer
#define dummy images_registration
#include "qrc_TapestraImages.cpp"
#undef qt_resource_data
#undef qt_resource_name
#undef qt_resource_struct
#undef initializer
#undef dummy

#define qt_resource_data styles_resource_data
#define qt_resource_name styles_resource_name
#define qt_resource_struct styles_resource_struct
#define initializer styles_initializer
#define dummy styles_registration
#include "qrc_TapestraStyles.cpp"
#undef qt_resource_data
#undef qt_resource_name
#undef qt_resource_struct
#undef initializer
#undef dummy
