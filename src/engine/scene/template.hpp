// A template: the definition of an object tree, read from a JSON file under
// assets/ (templates under Prefabs/, scenes under Scenes/ in the same form;
// docs/engine-format.md describes it). Instantiating one builds the objects
// and their components, reads every component's fields, and only then wakes
// the tree, so Awake may use any object of the instance.
#pragma once

#include "common/json.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Template : public std::enable_shared_from_this<Template> {
public:
    // The whole file's definition; `path` is its resource path (for logs and
    // nested lookups).
    static std::shared_ptr<const Template> FromJson(common::Json json, std::string path);

    const std::string& Path() const { return m_path; }
    const common::Json& Definition() const { return *m_node; }
    std::string Name() const;
    // The definition of a direct child by name (a template of its own that
    // shares this file), or null.
    std::shared_ptr<const Template> Child(std::string_view name) const;

private:
    Template(std::shared_ptr<const common::Json> doc, const common::Json* node, std::string path)
        : m_doc(std::move(doc)), m_node(node), m_path(std::move(path)) {}

    std::shared_ptr<const common::Json> m_doc;
    const common::Json* m_node;
    std::string m_path;
};

}  // namespace engine
