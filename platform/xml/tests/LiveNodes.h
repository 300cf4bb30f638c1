#pragma once

#include <libxml/globals.h>
#include <libxml/tree.h>

namespace xml::test {

// Counts the libxml2 nodes (documents and attributes included) made less those freed on this
// thread while it lives, through libxml2's own node callbacks.
class LiveNodes {
public:
    LiveNodes()
        : m_made(xmlRegisterNodeDefault(&made)), m_freed(xmlDeregisterNodeDefault(&freed)) {
        s_count = 0;
    }
    ~LiveNodes() {
        xmlRegisterNodeDefault(m_made);
        xmlDeregisterNodeDefault(m_freed);
    }
    LiveNodes(const LiveNodes&) = delete;
    LiveNodes& operator=(const LiveNodes&) = delete;

    long count() const { return s_count; }

private:
    static void made(xmlNodePtr) { ++s_count; }
    static void freed(xmlNodePtr) { --s_count; }

    static inline thread_local long s_count = 0;
    xmlRegisterNodeFunc m_made;
    xmlDeregisterNodeFunc m_freed;
};

} // namespace xml::test
