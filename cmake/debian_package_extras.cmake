# Run by CPack in its own install of the package's files, which go under /usr: what the
# package holds besides what `make install` puts in place.
set(overrides "$ENV{DESTDIR}/usr/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides" "${overrides}/tunelore")
