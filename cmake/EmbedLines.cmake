# osv_embed_lines(DATA_FILE HEADER SYMBOL): the data file becomes a constant table of its lines,
# `osv::data::SYMBOL`, in the generated header HEADER, so that the data is compiled in (and
# checked by the compiler where it is indexed); editing the file re-runs the configure step.
function(osv_embed_lines data_file header symbol)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${data_file})
  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${data_file})
  file(READ ${data_file} content)
  string(REPLACE "\r" "" content "${content}")
  # One raw literal a line keeps every byte (trailing blanks included) and stays within
  # the string-literal limits of every compiler.
  string(REPLACE "\n" ")osvdata\",\n  R\"osvdata(" content "${content}")
  file(CONFIGURE OUTPUT ${header} CONTENT
"// Generated from ${shown}; edit that file instead.
#pragma once
#include <string_view>
namespace osv::data {
inline constexpr std::string_view ${symbol}[] = {
  R\"osvdata(@content@)osvdata\"
};
}  // namespace osv::data
" @ONLY)
endfunction()
