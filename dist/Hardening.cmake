# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening Debian gives the binaries it packages: fortified libc calls, a stack
# protector, format checks, a position-independent executable, and relocations made
# read-only and bound at start. Included before any target is made, so every one gets it.
# On for the builds that are installed or packaged (built without the tests, as the README
# says); a test build keeps the flags its compiler cache was filled with.
if(DEFINED VELLORI_TESTS AND NOT VELLORI_TESTS)
  set(hardening_default ON)
else()
  set(hardening_default OFF)
endif()
option(VELLORI_HARDENING "Build with the distribution's hardening flags" ${hardening_default})
# The sanitizers bring checks of their own that the fortified calls would hide.
if(VELLORI_HARDENING AND NOT VELLORI_SANITIZE)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # Fortified calls need an optimised build; a compiler may already define the macro.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()
