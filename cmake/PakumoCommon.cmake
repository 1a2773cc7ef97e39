# Compiler and Qt settings shared by every target.
add_library(pakumo_common INTERFACE)
target_compile_features(pakumo_common INTERFACE cxx_std_20)
target_compile_definitions(pakumo_common INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060000
  QT_NO_KEYWORDS
  PAKUMO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  PAKUMO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  PAKUMO_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  PAKUMO_VERSION_TWEAK=${PROJECT_VERSION_TWEAK}
  PAKUMO_VERSION_TEXT="${PROJECT_VERSION}"
  PAKUMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_compile_options(pakumo_common INTERFACE -Wall -Wextra -Wpedantic)
if(PAKUMO_WERROR)
  target_compile_options(pakumo_common INTERFACE -Werror)
endif()
if(PAKUMO_SANITIZE)
  target_compile_options(pakumo_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(pakumo_common INTERFACE -fsanitize=address,undefined)
endif()
# Coverage for libFuzzer in every library the fuzz targets reach; only they link its main.
if(PAKUMO_FUZZ)
  target_compile_options(pakumo_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer)
  target_link_options(pakumo_common INTERFACE -fsanitize=address,undefined)
endif()
