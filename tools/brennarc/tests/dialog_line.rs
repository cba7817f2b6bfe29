dialog 100
button 1 "OK"
end
