# Runs after JUCE's LV2 helper has written the bundle's Turtle: cmake -DBUNDLE=<Melvaro.lv2> -P this.
#
# JUCE states that the user may not resize the plug-in's window (lv2:optionalFeature ui:noUserResize)
# only in ui.ttl, which lilv hosts (Ardour, jalv) never load: they read a UI's features from what
# the manifest says of it. The same statement goes into the UI's entry in manifest.ttl.
file(READ "${BUNDLE}/ui.ttl" ui)
file(READ "${BUNDLE}/manifest.ttl" manifest)
string(REGEX MATCH "lv2:optionalFeature[^;]*ui:noUserResize" declared "${ui}")
if(declared AND NOT manifest MATCHES "ui:noUserResize")
    string(REGEX REPLACE "(\ta ui:[A-Za-z0-9]+UI ;\n)" "\\1\tlv2:optionalFeature ui:noUserResize ;\n" patched "${manifest}")
    if(patched STREQUAL manifest)
        message(FATAL_ERROR "${BUNDLE}/manifest.ttl has no UI entry to add ui:noUserResize to")
    endif()
    file(WRITE "${BUNDLE}/manifest.ttl" "${patched}")
endif()
