# Writes OUTPUT as the smaller of the picture SOURCE and its progressive form, measured as a host
# sends them (brotli). jpegtran only rearranges the picture's coefficients, so both decode to the
# same pixels (the page's tests hold each site picture to its source in Chromium).
#
#   cmake -DSOURCE=… -DOUTPUT=… -DJPEGTRAN=… -DBROTLI=… -P smallest_jpeg.cmake
set(progressive ${OUTPUT}.progressive)
execute_process(
  COMMAND ${JPEGTRAN} -copy all -optimize -progressive -outfile ${progressive} ${SOURCE}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "jpegtran cannot rearrange ${SOURCE}")
endif()

function(sent_size file size)
  execute_process(COMMAND ${BROTLI} -q 11 -f -o ${file}.measured ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli cannot compress ${file}")
  endif()
  file(SIZE ${file}.measured bytes)
  file(REMOVE ${file}.measured)
  set(${size} ${bytes} PARENT_SCOPE)
endfunction()

sent_size(${SOURCE} as_drawn)
sent_size(${progressive} rearranged)
if(rearranged LESS as_drawn)
  file(RENAME ${progressive} ${OUTPUT})
else()
  file(REMOVE ${progressive})
  file(COPY_FILE ${SOURCE} ${OUTPUT})
endif()
