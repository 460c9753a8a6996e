// RdpConnection and the RD Gateway in front of its server: the gateway's logon, its messages.
#include "session/RdpConnection.h"

#include "core/LogonName.h"

#include <cstring>

#include <freerdp/freerdp.h>
#include <freerdp/settings.h>
#include <winpr/synch.h>

namespace {

QString settingText(const rdpSettings* s, size_t id)
{
    const char* text = freerdp_settings_get_string(s, id);
    return QString::fromUtf8(text ? text : "");
}

} // namespace

bool RdpConnection::onGatewayAuthenticate(char** username, char** password, char** domain)
{
    const rdpSettings* s = m_context->settings;
    m_gatewayCredentialsPrompted = true;
    m_gatewayLogonSent = true;
    // "Use my server credentials": one logon, asked for (or remembered) as the server's; the engine
    // hands the answer to both.
    if (freerdp_settings_get_bool(s, FreeRDP_GatewayUseSameCredentials))
        return onAuthenticate(username, password, domain);

    const QString gateway = settingText(s, FreeRDP_GatewayHostname);
    SessionPrompts::Credentials preset = presetLogon(*username, *domain);
    // Shown apart as the server's logon is: "CORP\admin" fills both boxes.
    const LogonName shown = LogonName::split(preset.user, preset.domain);
    preset.user = shown.user;
    preset.domain = shown.domain;
    preset.gateway = true;
    const bool retry = m_retryGatewayCredentials;
    std::optional<SessionPrompts::Credentials> answer;
    if (m_gatewayLogon && !retry) {
        // The gateway let this logon through the first time; the server refused its own.
        answer = m_gatewayLogon;
    } else if (std::optional<StoredLogon> stored = retry || !m_config.remembersLogons
                                                       ? std::nullopt
                                                       : takeStoredGatewayLogon(gateway, preset.user)) {
        m_storedGatewayLogonUsed = true;
        answer = SessionPrompts::Credentials{stored->user, stored->domain, stored->password};
        answer->gateway = true;
        stored->password.fill(QChar(0));
    } else {
        if (m_config.remembersLogons)
            preset.remember = m_storedGatewayLogonUsed;
        auto asked = ask<std::optional<SessionPrompts::Credentials>>(
            [gateway, preset, retry](RdpConnectionListener& l) {
                return l.connectionGatewayCredentials(gateway, preset, retry);
            });
        if (!asked || !*asked) {
            m_authenticationCancelled = true;
            return false;
        }
        answer = std::move(*asked);
        keepToRemember(m_gatewayLogonToRemember, *answer, m_storedGatewayLogonUsed);
    }
    // Kept for a second logon to the server in this attempt only; wiped once connected.
    if (m_gatewayLogon)
        m_gatewayLogon->password.fill(QChar(0));
    m_gatewayLogon = answer;
    SessionPrompts::Credentials& credentials = *answer;
    const LogonName sent = LogonName::split(credentials.user, credentials.domain);
    credentials.user = sent.user;
    credentials.domain = sent.domain;
    return handOver(credentials, username, password, domain);
}

std::optional<StoredLogon> RdpConnection::takeStoredGatewayLogon(const QString& gateway, const QString& user)
{
    {
        std::lock_guard lock(m_storedMutex);
        ResetEvent(m_storedGatewayReady);
        if (m_storedGatewayLogon)
            m_storedGatewayLogon->password.fill(QChar(0));
        m_storedGatewayLogon.reset();
    }
    if (!post([gateway, user](RdpConnectionListener& l) { l.connectionGatewayLogonWanted(gateway, user); }))
        return std::nullopt;
    return awaitStoredLogon(m_storedGatewayReady, m_storedGatewayLogon);
}

void RdpConnection::setStoredGatewayLogon(std::optional<StoredLogon> logon)
{
    std::lock_guard lock(m_storedMutex);
    if (m_storedGatewayLogon)
        m_storedGatewayLogon->password.fill(QChar(0));
    m_storedGatewayLogon = std::move(logon);
    SetEvent(m_storedGatewayReady);
}

bool RdpConnection::onGatewayMessage(bool consent, const QString& text)
{
    const QString gateway = settingText(m_context->settings, FreeRDP_GatewayHostname);
    const std::optional<bool> accepted = ask<bool>([gateway, text, consent](RdpConnectionListener& l) {
        return l.connectionGatewayMessage(gateway, text, consent);
    });
    if (accepted.value_or(false))
        return true;
    // Declined: the user ends the attempt, or the session, as with Disconnect.
    m_gatewayMessageDeclined = true;
    disconnect();
    return false;
}
