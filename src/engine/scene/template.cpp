/*
 * Gives read-only views into one parsed JSON document: FromJson views the root, Child a node below
 * it, and they share ownership of the document.
 */
#include "engine/scene/template.hpp"

namespace engine {

std::shared_ptr<const Template> Template::FromJson(common::Json json, std::string path) {
    auto doc = std::make_shared<const common::Json>(std::move(json));
    // Taken before the call below moves doc away, after which doc.get() would be null.
    const common::Json* node = doc.get();
    return std::shared_ptr<const Template>(new Template(std::move(doc), node, std::move(path)));
}

std::string Template::Name() const {
    if (m_node->is_object()) {
        auto it = m_node->find("name");
        if (it != m_node->end() && it->is_string()) return it->get<std::string>();
    }
    // Without a name in the JSON, the last path segment serves: "Prefabs/Ring" gives "Ring".
    const auto slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::shared_ptr<const Template> Template::Child(std::string_view name) const {
    if (!m_node->is_object()) return nullptr;
    auto it = m_node->find("children");
    if (it == m_node->end() || !it->is_array()) return nullptr;
    for (const auto& child : *it) {
        auto n = child.find("name");
        // The pointer to child stays valid because the new view also holds m_doc.
        if (n != child.end() && n->is_string() && n->get<std::string>() == name)
            return std::shared_ptr<const Template>(new Template(m_doc, &child, m_path + "/" + std::string(name)));
    }
    return nullptr;
}

}  // namespace engine
