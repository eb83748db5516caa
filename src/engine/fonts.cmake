# The UI font: Debian's Comfortaa (fonts-comfortaa), copied next to the
# generated assets so the game finds it as "Fonts/Comfortaa-*.ttf" from any
# asset root. Never downloaded.
foreach(face Bold Regular)
  set(src /usr/share/fonts/truetype/comfortaa/Comfortaa-${face}.ttf)
  if(EXISTS ${src})
    file(COPY ${src} DESTINATION ${VEXEL_GENERATED_ASSETS_DIR}/Fonts)
  else()
    message(WARNING "Comfortaa-${face}.ttf not found: install fonts-comfortaa")
  endif()
endforeach()
