/*
 * Gives the shell two factories, one for the agent and one for the wizard over that agent, so the
 * shell can make both through its own interfaces.
 */
#include "update/update_registration.h"

#include "app/common/app_settings.h"
#include "update/update_wizard.h"

namespace velmarq::update {

void RegisterUpdater(UpdaterOptions options, int startDelayMs) {
    app::CUpdaterRegistry::instance().Register(
        [options](const app::AppSettings& settings, app::UpdaterState& state) {
            return std::make_unique<CAutoUpdater>(settings, state, options);
        },
        [startDelayMs](
            const app::UpdateWizardContext& context) -> std::unique_ptr<app::IUpdateWizard> {
            // The pages need the signals of CAutoUpdater, which the shell's interface does not
            // show; for an agent of another type there is no wizard.
            auto* agent = dynamic_cast<CAutoUpdater*>(&context.agent);
            if (!agent)
                return nullptr;
            // Agent, state and messages are held by reference and must outlive the wizard.
            const UpdatePageContext pages{
                *agent,           context.state,   context.settings.m_strUpdate,
                context.messages, context.openUrl, startDelayMs};
            return std::make_unique<CUpdateWizardRun>(pages, context.parent);
        });
}

}  // namespace velmarq::update
