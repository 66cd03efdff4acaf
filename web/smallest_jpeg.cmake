# Writes OUTPUT as the smallest, measured as a host sends it (brotli), of the picture SOURCE and
# its progressive forms: jpegtran's own and one with a longer first scan of low frequencies
# (jpeg_scans.txt). jpegtran only rearranges the picture's coefficients, so all decode to the
# same pixels (the page's tests hold each site picture to its source in Chromium).
#
#   cmake -DSOURCE=… -DOUTPUT=… -DJPEGTRAN=… -DBROTLI=… -DSCANS=… -P smallest_jpeg.cmake
function(sent_size file size)
  execute_process(COMMAND ${BROTLI} -q 11 -f -o ${file}.measured ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli cannot compress ${file}")
  endif()
  file(SIZE ${file}.measured bytes)
  file(REMOVE ${file}.measured)
  set(${size} ${bytes} PARENT_SCOPE)
endfunction()

set(smallest ${SOURCE})
sent_size(${SOURCE} smallest_size)
# Keeps the form NAME that jpegtran's OPTIONS make if it is the smallest yet.
function(try_form name)
  set(form ${OUTPUT}.${name})
  execute_process(COMMAND ${JPEGTRAN} -copy all -optimize ${ARGN} -outfile ${form} ${SOURCE}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "jpegtran cannot rearrange ${SOURCE}")
  endif()
  sent_size(${form} size)
  if(size LESS smallest_size)
    set(smallest ${form} PARENT_SCOPE)
    set(smallest_size ${size} PARENT_SCOPE)
  endif()
endfunction()
try_form(progressive -progressive)
try_form(scans -scans ${SCANS})
file(COPY_FILE ${smallest} ${OUTPUT})
file(REMOVE ${OUTPUT}.progressive ${OUTPUT}.scans)
