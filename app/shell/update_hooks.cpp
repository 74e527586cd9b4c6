/*
 * Holds the updater's two factories in one process-wide registry, from which the shell gets an
 * agent or a wizard, or null while the factory for it is empty.
 */
#include "app/shell/update_hooks.h"

namespace velmarq::app {

CUpdaterRegistry& CUpdaterRegistry::instance() {
    static CUpdaterRegistry registry;
    return registry;
}

void CUpdaterRegistry::Register(UpdateAgentFactory agent, UpdateWizardFactory wizard) {
    m_agent = std::move(agent);
    m_wizard = std::move(wizard);
}

void CUpdaterRegistry::Clear() {
    m_agent = nullptr;
    m_wizard = nullptr;
}

std::unique_ptr<IUpdateAgent> CUpdaterRegistry::MakeAgent(const AppSettings& settings,
                                                          UpdaterState& state) const {
    // Tested first, because calling an empty std::function throws.
    return m_agent ? m_agent(settings, state) : nullptr;
}

std::unique_ptr<IUpdateWizard> CUpdaterRegistry::MakeWizard(
    const UpdateWizardContext& context) const {
    return m_wizard ? m_wizard(context) : nullptr;
}

}  // namespace velmarq::app
