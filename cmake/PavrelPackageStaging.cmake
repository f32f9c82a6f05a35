# Run by CPack on the staged files before the Debian package is made (CPACK_PRE_BUILD_SCRIPTS).
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
if(NOT IS_DIRECTORY ${usr}/lib/pavrel/Pavrel.app)
    message(FATAL_ERROR "No bundle staged under ${usr}")
endif()

set(contents ${usr}/lib/pavrel/Pavrel.app/Contents)
foreach(binary MacOS/Pavrel Frameworks/libPavrelUnwind.so)
    execute_process(
        COMMAND ${CPACK_PAVREL_STRIP} --remove-section=.comment --remove-section=.note
                --strip-unneeded ${contents}/${binary}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# -n: no name or time in the gzip header, so that the same sources give the same package.
execute_process(COMMAND gzip -9nf ${usr}/share/man/man1/pavrel.1 COMMAND_ERROR_IS_FATAL ANY)

set(doc ${usr}/share/doc/pavrel)
file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_PAVREL_COPYRIGHT} ${doc}/copyright)
file(WRITE ${doc}/changelog.Debian "${CPACK_PAVREL_CHANGELOG_ENTRY}")
execute_process(COMMAND gzip -9nf ${doc}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
file(COPY_FILE ${CPACK_PAVREL_LINTIAN_OVERRIDES} ${usr}/share/lintian/overrides/pavrel)
file(CHMOD ${doc}/copyright ${doc}/changelog.Debian.gz ${usr}/share/lintian/overrides/pavrel
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
