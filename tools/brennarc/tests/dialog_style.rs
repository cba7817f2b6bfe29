dialog 100
style WS_POPUP|WS_NOSUCH
end
